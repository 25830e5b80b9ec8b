// Sprites: frame cutting and coordinates of sheets, loading into a texture pool, copies, and drawing
// into a real OpenGL display read back from the back buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/vx_camera.h"
#include "engine/render/vx_draw.h"
#include "engine/render/vx_drawhelp.h"
#include "engine/render/vx_sprite.h"
#include "engine/render/vx_tga.h"
#include "tests/common/test_util.h"
#include "tests/engine/test_render_fixture.h"

namespace {

// A w x h colour picture with alpha whose pixel at column x, row y (counted from the top) comes from
// the function as r, g, b, a.
template <typename F>
CImage Picture(uint16_t w, uint16_t h, F pixel) {
    // Four bytes per pixel in r, g, b, a order; the size_t cast keeps w * h * 4 from overflowing
    // int for large pictures.
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
    for (int yTop = 0; yTop < h; ++yTop) {
        // Example: with h = 4 the top row (yTop 0) is written to stored row 3 and the bottom row
        // to stored row 0, so callers think top-down while the buffer stays bottom-up.
        const int nStored = h - 1 - yTop;  // rows are stored bottom row first
        for (int x = 0; x < w; ++x) {
            // Byte offset of the pixel: (stored row * width + column) * 4, e.g. column 2 of stored
            // row 1 in a 16-wide picture starts at byte (16 + 2) * 4 = 72.
            uint8_t* p = &bytes[(static_cast<size_t>(nStored) * w + x) * 4];
            pixel(x, yTop, p);
        }
    }
    CImage image;
    // EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a function that
    // returns a value; a failed Create is recorded and the image is still returned.
    EXPECT_EQ(image.Create(w, h, 32, VX_IMAGE_FMT_RGBA, bytes.data()), 1);
    return image;
}

// Every pixel of a frame of side 16 holds the frame's number in red.
CImage NumberedSheet(uint16_t w, uint16_t h) {
    // Frames are numbered in reading order from the top-left, with w / 16 frames per row; e.g. in
    // a 256-wide sheet pixel (20, 17) is in row 1, column 1, so frame 1 * 16 + 1 = 17. The red
    // byte is only distinct while there are at most 256 frames.
    return Picture(w, h, [w](int x, int y, uint8_t* p) {
        const int nFrame = (y / 16) * (w / 16) + x / 16;
        p[0] = static_cast<uint8_t>(nFrame);
        p[1] = 0;
        p[2] = 0;
        p[3] = 255;
    });
}

// An opaque picture of one colour.
CImage Solid(uint16_t w, uint16_t h, uint8_t r, uint8_t g, uint8_t b) {
    return Picture(w, h, [=](int, int, uint8_t* p) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
    });
}

// Each test gets a display, a 16-slot texture pool and a temporary folder for the TGA files it
// writes; the draw helpers are pointed at this fixture's renderer for the test's length.
class SpriteTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // ASSERT inside SetUp ends the test before any sprite is touched if the display could not
        // be made.
        ASSERT_EQ(Create(), 1);
        G_SetDrawRenderer(m_pRenderer.get());
    }
    void TearDown() override {
        // The global renderer is cleared, and the pool's textures released, before the base
        // teardown runs, so neither outlives the display they were made for.
        G_SetDrawRenderer(nullptr);
        m_Pool.Destroy();
        RenderTest::TearDown();
    }

    // Writes the picture as a TGA into the temporary folder and returns its full path for the
    // loaders.
    std::string Save(const std::string& sName, const CImage& image) {
        const std::string sPath = m_Dir.File(sName);
        EXPECT_EQ(G_SaveTGA(sPath.c_str(), &image), 1);
        return sPath;
    }

    // Cuts the file into 16-pixel frames; LoadSingle below keeps the whole picture as one frame.
    // The two also pass different texture source flags.
    int LoadSheet(CSprite& sprite, const std::string& sPath) {
        return sprite.LoadSheet(sPath.c_str(), m_pRenderer.get(), &m_Pool, 16, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                VX_TEXTURE_LOAD_SOURCE_ALPHA);
    }
    int LoadSingle(CSprite& sprite, const std::string& sPath) {
        return sprite.Load(sPath.c_str(), m_pRenderer.get(), &m_Pool, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                           VX_TEXTURE_LOAD_SOURCE_COLOR);
    }

    // Counts pool slots that hold a texture; tests use it to see that loads take exactly one slot
    // and that Destroy, failures and copies give slots back.
    int ActiveSlots() {
        int n = 0;
        for (int i = 0; i < m_Pool.GetElementCount(); ++i) n += m_Pool.GetTexture(i) ? 1 : 0;
        return n;
    }

    void ClearScreen() {
        m_pRenderer->ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        // OR-ing two enumerators yields an int, so the result is cast back to the enum type the
        // call takes.
        m_pRenderer->Clear(static_cast<VX_BUFFER_BIT_ENUM>(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH));
    }

    VX_DRAW_PARAMS_SPRITE2D_TYPE Params(float fSize) {
        // Value-initialised, so every field not set below, pMatrix included, starts zeroed or
        // null; the colour is opaque white and the quad square of side fSize.
        VX_DRAW_PARAMS_SPRITE2D_TYPE params{};
        params.color = {1.0f, 1.0f, 1.0f, 1.0f};
        params.size = CVector2(fSize, fSize);
        return params;
    }

    vxtest::TempDir m_Dir;
    CTexturePool m_Pool{16};
};

}  // namespace

// ----- Frame cutting -----

TEST(SpriteFrames, RectanglesAndCoordinates) {
    // Expected pixel rectangle, counted from the picture's top-left, and the texture coordinates
    // of the frame's left and right edges and of its top and bottom, with v = 1 at the picture's
    // top.
    struct Case {
        uint16_t w, h, size;
        uint32_t nFrame;
        RECT_TYPE rect;
        float u0, u1, vTop, vBottom;
    };
    // Frame 17 of a 256/16 sheet: 16 frames per row, so row 1, column 1, rect 16..32, u0 = 16 /
    // 256 = 0.0625 and vTop = 1 - 16 / 256 = 0.9375. In 100 x 64 with 32-pixel frames only 3
    // columns fit, so frame 3 wraps to row 1 and u is divided by 100: frame 2's left edge is 64 /
    // 100 = 0.64.
    const Case cases[] = {
        {256, 256, 16, 0, {0, 0, 16, 16}, 0.0f, 0.0625f, 1.0f, 0.9375f},
        {256, 256, 16, 17, {16, 16, 32, 32}, 0.0625f, 0.125f, 0.9375f, 0.875f},  // second row, second frame
        {256, 256, 16, 255, {240, 240, 256, 256}, 0.9375f, 1.0f, 0.0625f, 0.0f},
        {100, 64, 32, 2, {64, 0, 96, 32}, 0.64f, 0.96f, 1.0f, 0.5f},  // the 4-pixel strip is not a column
        {100, 64, 32, 3, {0, 32, 32, 64}, 0.0f, 0.32f, 0.5f, 0.0f},
        {16, 16, 16, 0, {0, 0, 16, 16}, 0.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "/" << c.size << " frame " << c.nFrame);
        RECT_TYPE rect{};
        CVector2 uv[4];
        ASSERT_TRUE(P_GetSheetFrame(c.w, c.h, c.size, c.nFrame, &rect, uv));
        EXPECT_EQ(rect.left, c.rect.left);
        EXPECT_EQ(rect.top, c.rect.top);
        EXPECT_EQ(rect.right, c.rect.right);
        EXPECT_EQ(rect.bottom, c.rect.bottom);
        // Corner order checked here: 0 left-top, 1 left-bottom, 2 right-top, 3 right-bottom.
        EXPECT_FLOAT_EQ(uv[0].x, c.u0);
        EXPECT_FLOAT_EQ(uv[0].y, c.vTop);
        EXPECT_FLOAT_EQ(uv[1].x, c.u0);
        EXPECT_FLOAT_EQ(uv[1].y, c.vBottom);
        EXPECT_FLOAT_EQ(uv[2].x, c.u1);
        EXPECT_FLOAT_EQ(uv[2].y, c.vTop);
        EXPECT_FLOAT_EQ(uv[3].x, c.u1);
        EXPECT_FLOAT_EQ(uv[3].y, c.vBottom);
    }
    // A 100 x 64 sheet of 32-pixel frames has 3 x 2 = 6 frames, so index 6 is one past the end;
    // these failing calls also take null outputs.
    EXPECT_FALSE(P_GetSheetFrame(100, 64, 32, 6, nullptr, nullptr));  // 3 x 2 frames
    EXPECT_FALSE(P_GetSheetFrame(16, 16, 0, 0, nullptr, nullptr));
    // The picture is smaller than one frame, so it holds no frame at all.
    EXPECT_FALSE(P_GetSheetFrame(8, 8, 16, 0, nullptr, nullptr));
}

TEST(SpriteFrames, NewSpriteIsEmpty) {
    CSprite sprite;
    EXPECT_FALSE(sprite.IsInit());
    EXPECT_EQ(sprite.GetFrameCount(), 0u);
    EXPECT_EQ(sprite.GetFrameImage(0), nullptr);
    EXPECT_EQ(sprite.GetFrameUVs(0), nullptr);
    EXPECT_FALSE(sprite.IsBillboarding());
    VX_DRAW_PARAMS_SPRITE2D_TYPE params{};
    // Every draw entry point on an unloaded sprite returns 3, and EndSheetDraw and Destroy must
    // cope with nothing having been started or loaded.
    EXPECT_EQ(sprite.Draw2D(CVector2(0, 0), 0, &params), 3);
    EXPECT_EQ(sprite.Draw3D(CVector3(0, 0, 0), 0, &params), 3);
    EXPECT_EQ(sprite.StartSheetDraw(&params), 3);
    EXPECT_EQ(sprite.DrawSheetFrame(CVector2(0, 0), 0), 3);
    sprite.EndSheetDraw();  // nothing to end
    sprite.Destroy();
}

// ----- Loading -----

TEST_F(SpriteTest, SheetOf256Frames) {
    const std::string sPath = Save("sheet.tga", NumberedSheet(256, 256));
    CSprite sprite;
    ASSERT_EQ(LoadSheet(sprite, sPath), 1);
    EXPECT_TRUE(sprite.IsInit());
    // A 256-pixel square cut into 16-pixel frames gives 16 x 16 = 256 frames, all sharing the
    // single pool slot checked below.
    EXPECT_EQ(sprite.GetFrameCount(), 256u);
    EXPECT_EQ(sprite.GetSize(), 16);
    ASSERT_NE(sprite.GetSpriteTexture(), nullptr);
    EXPECT_TRUE(sprite.GetSpriteTexture()->IsCreated());
    EXPECT_EQ(ActiveSlots(), 1);

    const CVector2* pUV = sprite.GetFrameUVs(17);
    ASSERT_NE(pUV, nullptr);
    EXPECT_FLOAT_EQ(pUV[0].x, 0.0625f);
    EXPECT_FLOAT_EQ(pUV[0].y, 0.9375f);
    // Frame indices run 0..255; 256 is past the end and gives null.
    EXPECT_EQ(sprite.GetFrameUVs(256), nullptr);

    // Each frame keeps its own pixels.
    for (uint16_t nFrame : {0, 3, 17, 255}) {
        const CImage* pImage = sprite.GetFrameImage(nFrame);
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(pImage->GetWidth(), 16);
        EXPECT_EQ(pImage->GetHeight(), 16);
        // The red byte of the frame's first stored pixel and of its last pixel both hold the frame
        // number, so each frame was cut from its own place on the sheet and not from a neighbour.
        EXPECT_EQ(pImage->GetPixels()[0], nFrame);
        EXPECT_EQ(pImage->GetPixels()[pImage->GetBufferSize() - 4], nFrame);
    }
    EXPECT_EQ(sprite.GetFrameImage(256), nullptr);

    sprite.Destroy();
    EXPECT_FALSE(sprite.IsInit());
    // Destroy gives the sheet's slot back to the pool.
    EXPECT_EQ(ActiveSlots(), 0);
}

TEST_F(SpriteTest, SingleImage) {
    const std::string sPath = Save("one.tga", Solid(32, 32, 10, 20, 30));
    CSprite sprite;
    ASSERT_EQ(LoadSingle(sprite, sPath), 1);
    EXPECT_EQ(sprite.GetFrameCount(), 1u);
    EXPECT_EQ(sprite.GetSize(), 32);
    const CVector2* pUV = sprite.GetFrameUVs(0);
    ASSERT_NE(pUV, nullptr);
    // Pairs of u, v in the same corner order as sheet frames, spanning the whole texture; exact
    // EXPECT_EQ works since 0 and 1 are exact floats.
    const float expected[8] = {0, 1, 0, 0, 1, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pUV[i].x, expected[2 * i]);
        EXPECT_EQ(pUV[i].y, expected[2 * i + 1]);
    }
    // Byte 1 is green, which must be the 20 the picture was filled with.
    EXPECT_EQ(sprite.GetFrameImage(0)->GetPixels()[1], 20);

    // Loading again replaces the texture rather than adding one.
    ASSERT_EQ(LoadSingle(sprite, sPath), 1);
    EXPECT_EQ(ActiveSlots(), 1);
}

TEST_F(SpriteTest, LoadFailures) {
    const std::string sSheet = Save("sheet.tga", NumberedSheet(64, 64));
    const std::string sWide = Save("wide.tga", NumberedSheet(128, 64));
    CImage grey16;
    // Two bytes per pixel for a 16-bit grey picture.
    const std::vector<uint8_t> greyBytes(16 * 16 * 2, 0x40);
    ASSERT_EQ(grey16.Create(16, 16, 16, VX_IMAGE_FMT_GRAY, greyBytes.data()), 1);
    const std::string sGrey = Save("grey16.tga", grey16);
    const std::string sShort = m_Dir.File("short.tga");
    // The file is only five bytes long.
    ASSERT_TRUE(vxtest::WriteFileBytes(sShort, std::string("\0\0\2\0\0", 5)));
    const std::string sMissing = m_Dir.File("missing.tga");
    CRenderer* r = m_pRenderer.get();

    struct Case {
        const char* szWhat;
        const char* szFile;
        CRenderer* pRenderer;
        CTexturePool* pPool;
        uint16_t nSize;
        int nResult;
    };
    // Null arguments and a zero frame size give 3. Size 24 does not divide 64 evenly, while 4096
    // and 128 exceed the 64-pixel side; those three share 27 with the non-square sheet. The grey
    // picture gives 29, the five-byte file 25, and the absent file 23.
    const Case cases[] = {
        {"null file", nullptr, r, &m_Pool, 16, 3},
        {"null renderer", sSheet.c_str(), nullptr, &m_Pool, 16, 3},
        {"null pool", sSheet.c_str(), r, nullptr, 16, 3},
        {"frame size 0", sSheet.c_str(), r, &m_Pool, 0, 3},
        {"frame size 24", sSheet.c_str(), r, &m_Pool, 24, 27},
        {"frame size 4096", sSheet.c_str(), r, &m_Pool, 4096, 27},
        {"smaller than a frame", sSheet.c_str(), r, &m_Pool, 128, 27},
        {"picture not square", sWide.c_str(), r, &m_Pool, 16, 27},
        {"16-bit grey", sGrey.c_str(), r, &m_Pool, 16, 29},
        {"short file", sShort.c_str(), r, &m_Pool, 16, 25},
        {"missing file", sMissing.c_str(), r, &m_Pool, 16, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CSprite sprite;
        EXPECT_EQ(sprite.LoadSheet(c.szFile, c.pRenderer, c.pPool, c.nSize, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                   VX_TEXTURE_LOAD_SOURCE_ALPHA),
                  c.nResult);
        // After each failure the sprite stays unloaded and no pool slot stays taken.
        EXPECT_FALSE(sprite.IsInit());
        EXPECT_EQ(ActiveSlots(), 0);
    }
    CSprite single;
    // Single-picture loading gives the same codes as sheet loading for the grey picture, the short
    // file and a null path; the same object is reused after each failure.
    EXPECT_EQ(single.Load(sGrey.c_str(), r, &m_Pool, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0, VX_TEXTURE_LOAD_SOURCE_COLOR), 29);
    EXPECT_EQ(single.Load(sShort.c_str(), r, &m_Pool, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0, VX_TEXTURE_LOAD_SOURCE_COLOR), 25);
    EXPECT_EQ(single.Load(nullptr, r, &m_Pool, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0, VX_TEXTURE_LOAD_SOURCE_COLOR), 3);
    EXPECT_FALSE(single.IsInit());
    EXPECT_EQ(ActiveSlots(), 0);

    // A full pool.
    CTexturePool full(1);
    // Taking the one slot leaves the pool full, so the next load fails with 17 and leaves the
    // sprite unloaded.
    ASSERT_NE(full.GetNextTexture(), nullptr);
    EXPECT_EQ(single.Load(sSheet.c_str(), r, &full, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0, VX_TEXTURE_LOAD_SOURCE_COLOR), 17);
    EXPECT_FALSE(single.IsInit());
}

TEST_F(SpriteTest, CopyTakesOverThePoolTexture) {
    const std::string sPath = Save("sheet.tga", NumberedSheet(64, 64));
    // Made on the heap so it can be deleted while the copy is still in use.
    CSprite* pSource = new CSprite;
    ASSERT_EQ(LoadSheet(*pSource, sPath), 1);
    // Copying moves ownership of the pool texture: the source is marked as borrowing it, the copy
    // owns it and shares the same texture pointer, while frame images are separate objects with
    // equal pixels.
    CSprite copy(*pSource);
    EXPECT_TRUE(pSource->IsTextureBorrowed());
    EXPECT_FALSE(copy.IsTextureBorrowed());
    ASSERT_TRUE(copy.IsInit());
    EXPECT_EQ(copy.GetFrameCount(), 16u);
    EXPECT_EQ(copy.GetSpriteTexture(), pSource->GetSpriteTexture());
    EXPECT_NE(copy.GetFrameImage(5), pSource->GetFrameImage(5));
    EXPECT_EQ(copy.GetFrameImage(5)->GetPixels()[0], 5);

    // Deleting the borrowing source leaves the slot taken, and the copy can still draw from it.
    delete pSource;
    EXPECT_EQ(ActiveSlots(), 1);
    VX_DRAW_PARAMS_SPRITE2D_TYPE params = Params(16.0f);
    EXPECT_EQ(copy.Draw2D(CVector2(0, 0), 5, &params), 1);

    CSprite assigned;
    // Assignment moves ownership again: destroying the sprite it was assigned from keeps the slot,
    // and only destroying the assigned one frees it.
    assigned = copy;
    copy.Destroy();
    EXPECT_EQ(ActiveSlots(), 1);
    assigned.Destroy();
    EXPECT_EQ(ActiveSlots(), 0);
}

// ----- Drawing -----

TEST_F(SpriteTest, Draw2DPutsTheFrameOnScreen) {
    // Left half of the sheet green, right half blue: frame 0 green, frame 1 blue.
    const CImage sheet = Picture(32, 32, [](int x, int, uint8_t* p) {
        p[0] = 0;
        p[1] = x < 16 ? 255 : 0;
        p[2] = x < 16 ? 0 : 255;
        p[3] = 255;
    });
    // The 32-pixel sheet gives 2 x 2 frames: frames 0 and 2 are in the green left column, frames 1
    // and 3 in the blue right column.
    const std::string sPath = Save("two.tga", sheet);
    CSprite sprite;
    ASSERT_EQ(LoadSheet(sprite, sPath), 1);
    ASSERT_EQ(sprite.GetFrameCount(), 4u);
    ClearScreen();
    VX_DRAW_PARAMS_SPRITE2D_TYPE params = Params(20.0f);
    // Size 20 draws the 16-pixel frame as a 20 x 20 quad from its position, so this one covers
    // 10..30 and the next 50..70 on both axes.
    ASSERT_EQ(sprite.Draw2D(CVector2(10, 10), 0, &params), 1);
    ASSERT_EQ(sprite.Draw2D(CVector2(50, 10), 1, &params), 1);
    // Only frames 0..3 exist, so frame 4 is refused with 3.
    EXPECT_EQ(sprite.Draw2D(CVector2(50, 10), 4, &params), 3);

    uint8_t rgba[4];
    ReadPixel(20, 20, rgba);  // inside frame 0 (10..30 in both axes, y upward)
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[2], 0);
    ReadPixel(60, 20, rgba);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 255);
    // Outside both quads the cleared black remains.
    ReadPixel(5, 5, rgba);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 0);
    ReadPixel(20, 35, rgba);  // above the quad
    EXPECT_EQ(rgba[1], 0);

    // Sheet drawing: many frames in one list.
    ClearScreen();
    // Between StartSheetDraw and EndSheetDraw each DrawSheetFrame takes only a position and frame,
    // using the parameters given at the start; frame 9 is refused just as Draw2D refuses a frame
    // out of range.
    ASSERT_EQ(sprite.StartSheetDraw(&params), 1);
    EXPECT_EQ(sprite.DrawSheetFrame(CVector2(100, 100), 1), 1);
    EXPECT_EQ(sprite.DrawSheetFrame(CVector2(130, 100), 0), 1);
    EXPECT_EQ(sprite.DrawSheetFrame(CVector2(130, 100), 9), 3);
    sprite.EndSheetDraw();
    // Frame 1 was drawn at 100, covering 100..120, so it reads blue; frame 0 at 130 covers
    // 130..150 and reads green.
    ReadPixel(110, 110, rgba);
    EXPECT_EQ(rgba[2], 255);
    ReadPixel(140, 110, rgba);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(sprite.StartSheetDraw(nullptr), 3);
}

TEST_F(SpriteTest, Draw3DBillboardMatrixLastsOnlyForTheDraw) {
    const std::string sPath = Save("one.tga", Solid(16, 16, 255, 0, 0));
    CSprite sprite;
    ASSERT_EQ(LoadSingle(sprite, sPath), 1);
    VX_DRAW_PARAMS_SPRITE2D_TYPE params = Params(1.0f);
    // A matrix is left in the parameters so the test can see the sprite clear pMatrix to null once
    // the draw is done.
    CMatrix stale;
    stale.Identity();
    params.pMatrix = &stale;
    ClearScreen();
    m_pRenderer->MatMode(VX_MATRIX_MODELVIEW);
    // An identity model-view leaves the point (0, 0, -5) on the view axis, in front of the view.
    m_pRenderer->MatIdentity();
    EXPECT_EQ(sprite.Draw3D(CVector3(0, 0, -5), 0, &params), 1);  // no billboarding: drawn unrotated
    EXPECT_EQ(params.pMatrix, nullptr);
    // The unit quad spans from the position up and to the right.
    const POINT_TYPE size = m_pRenderer->DispGetSize();
    uint8_t rgba[4];
    // From the point's pixel, 4 pixels up and right fall inside the quad and read red, while 4
    // down and left stay black.
    ReadPixel(size.x / 2 + 4, size.y / 2 + 4, rgba);
    EXPECT_EQ(rgba[0], 255);
    ReadPixel(size.x / 2 - 4, size.y / 2 - 4, rgba);
    EXPECT_EQ(rgba[0], 0);

    CCamera camera;
    camera.SetPos(CVector3(0, 0, -10));
    sprite.SetBillboard(true);
    sprite.SetBillboardCamera(&camera);
    EXPECT_TRUE(sprite.IsBillboarding());
    EXPECT_EQ(sprite.Draw3D(CVector3(0, 0, -5), 0, &params), 1);
    EXPECT_EQ(params.pMatrix, nullptr);
    // The single-picture sprite has only frame 0, and null parameters are refused.
    EXPECT_EQ(sprite.Draw3D(CVector3(0, 0, -5), 1, &params), 3);
    EXPECT_EQ(sprite.Draw3D(CVector3(0, 0, -5), 0, nullptr), 3);
}

// A billboard is centred on its point's projection, turned toward the camera and read the right way
// round (red top left, green top right, blue bottom left, white bottom right) from every side.
TEST_F(SpriteTest, BillboardIsCentredOnItsPointAndReadsTheRightWayRound) {
    // Top-left red, top-right green, bottom-left blue, bottom-right white, with y counted from the
    // top as Picture passes it.
    const CImage quarters = Picture(16, 16, [](int x, int y, uint8_t* p) {
        const bool bRight = x >= 8, bTop = y < 8;
        p[0] = (bTop && !bRight) || (!bTop && bRight) ? 255 : 0;
        p[1] = bRight ? 255 : 0;
        p[2] = bTop ? 0 : 255;
        p[3] = 255;
    });
    const std::string sPath = Save("quarters.tga", quarters);
    CSprite sprite;
    ASSERT_EQ(LoadSingle(sprite, sPath), 1);
    CCamera camera;
    sprite.SetBillboard(true);
    sprite.SetBillboardCamera(&camera);
    VX_DRAW_PARAMS_SPRITE2D_TYPE params = Params(2.0f);
    const CVector3 point(1.0f, 0.5f, -2.0f);
    // Eyes in front of the point, behind it, to its side and obliquely above, each 10 or more
    // units away.
    const CVector3 aEyes[] = {point + CVector3(0, 0, 10), point + CVector3(0, 0, -10), point + CVector3(10, 0, 0),
                              point + CVector3(-6, 2, 8)};
    for (const CVector3& eye : aEyes) {
        SCOPED_TRACE(testing::Message() << "camera at " << eye.x << ", " << eye.y << ", " << eye.z);
        ClearScreen();
        camera.LookAt(eye, point);
        // The camera's view must be loaded into the renderer before the draw for the read back to
        // match.
        ASSERT_TRUE(camera.MatLoad(m_pRenderer.get()));
        ASSERT_EQ(sprite.Draw3D(point, 0, &params), 1);

        // The point's pixel through OpenGL's own matrices and viewport.
        float afView[16], afProj[16];
        // OpenGL hands matrices back column-major, so element (row, col) sits at index 4 * col +
        // row, as the products below use.
        P_GLGetFloats(0x0BA6 /* model-view */, afView, 16);
        P_GLGetFloats(0x0BA7 /* projection */, afProj, 16);
        const std::array<int32_t, 4> viewport = GLInts4(gl::VIEWPORT);
        const float afPoint[4] = {point.x, point.y, point.z, 1.0f};
        float afEye[4] = {}, afClip[4] = {};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) afEye[row] += afView[4 * col + row] * afPoint[col];
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) afClip[row] += afProj[4 * col + row] * afEye[col];
        // Perspective divide to the -1..1 range, then mapped into the viewport; e.g. a divided x
        // of 0 in a viewport of width 640 starting at 0 gives pixel 320.
        const int x = viewport[0] + static_cast<int>((afClip[0] / afClip[3] + 1.0f) * 0.5f * viewport[2]);
        const int y = viewport[1] + static_cast<int>((afClip[1] / afClip[3] + 1.0f) * 0.5f * viewport[3]);

        uint8_t rgba[4];
        const struct {
            int dx, dy;
            uint8_t r, g, b;
        } aQuarters[] = {{-10, 10, 255, 0, 0}, {10, 10, 0, 255, 0}, {-10, -10, 0, 0, 255}, {10, -10, 255, 255, 255}};
        for (const auto& q : aQuarters) {
            ReadPixel(x + q.dx, y + q.dy, rgba);
            EXPECT_EQ(rgba[0], q.r) << q.dx << ", " << q.dy;
            EXPECT_EQ(rgba[1], q.g) << q.dx << ", " << q.dy;
            EXPECT_EQ(rgba[2], q.b) << q.dx << ", " << q.dy;
        }
        ReadPixel(x + 40, y, rgba);  // beyond the sprite (about 24 pixels each side of its point)
        EXPECT_EQ(rgba[0] + rgba[1] + rgba[2], 0);
    }
}
