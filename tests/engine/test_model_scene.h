// Small V3D scenes built in memory for the model tests, released with G_V3DFreeScene.
#ifndef TEST_MODEL_SCENE_H
#define TEST_MODEL_SCENE_H

#include <algorithm>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "engine/scene/vx_v3d.h"

namespace modeltest {

// Per-mesh input; Scene copies it into engine-allocated arrays.
struct MeshSpec {
    int nKind = VX_V3D_MESH_TRIANGLE_LIST;
    std::vector<VX_V3D_VECTOR3_TYPE> vertices;
    std::vector<VX_UV_TYPE> texCoords;
    std::vector<int32_t> indices;
    bool bNormals = false;  // stored normals (0, 0, 1); without them the model generates its own
    // An identity 4x4, copied element by element into the mesh's fMatrix.
    float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct ObjectSpec {
    std::string sName;
    // -1 is copied through unchanged as the object's material index.
    int nMaterial = -1;
    int nMesh = 0;
    VX_V3D_VECTOR3_TYPE pivot = {0, 0, 0};
    std::vector<VX_VECTOR_KEY_TYPE> posKeys;
    std::vector<VX_QUAT_KEY_TYPE> rotKeys;
    std::vector<VX_VECTOR_KEY_TYPE> scaleKeys;
};

struct MaterialSpec {
    float fOpacity = 1.0f;
    // A non-empty name is appended to the string table after all object names, and the material
    // stores its index.
    std::string sTexture;  // empty: none
    float afColor[4] = {1, 1, 1, 1};
};

// Two triangles covering -1..1 in x and y at depth z, facing +z (counter-clockwise), with texture
// coordinates and one index per vertex.
inline MeshSpec QuadMesh(float z = 0.0f) {
    // Six unshared vertices with one index each, so the triangle count is 6 / 3 = 2.
    MeshSpec m;
    m.vertices = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, -1, z}, {1, 1, z}, {-1, 1, z}};
    m.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    m.indices = {0, 1, 2, 3, 4, 5};
    return m;
}

template <typename T>
T* Copy(const std::vector<T>& v) {
    // Empty input gives a null pointer alongside a zero count. Memory comes from the engine
    // manager, the same buffers ~Scene passes to G_V3DFreeScene.
    if (v.empty()) return nullptr;
    T* p = static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(v.size())));
    for (size_t i = 0; i < v.size(); ++i) p[i] = v[i];
    return p;
}

// Owns the scene's arrays and frees them on destruction. Copying is deleted because two owners
// would free the same arrays twice.
class Scene {
public:
    Scene(const std::vector<MaterialSpec>& materials, const std::vector<MeshSpec>& meshes,
          const std::vector<ObjectSpec>& objects, int nLastFrame = 100) {
        // Object names come first, so object i's name is string i. For MakeDrawScene("Wall.TGA")
        // the table is "quad", "line", "Wall.TGA", and the material's nTexture is 2.
        std::vector<std::string> strings;
        for (const ObjectSpec& o : objects) strings.push_back(o.sName);
        std::vector<VX_V3D_MATERIAL_TYPE> aMaterials;
        for (const MaterialSpec& m : materials) {
            VX_V3D_MATERIAL_TYPE r = {};
            r.nName = -1;
            r.fOpacity = m.fOpacity;
            for (int k = 0; k < 4; ++k) r.fColor[k] = m.afColor[k];
            // Fixed specular alpha and shininess, the same for every material.
            r.fSpecular[3] = 1.0f;
            r.fShininess = 8.0f;
            r.nTexture = -1;
            if (!m.sTexture.empty()) {
                r.nTexture = static_cast<int32_t>(strings.size());
                strings.push_back(m.sTexture);
            }
            r.fTexAmount = 1.0f;
            r.fTexTilingU = r.fTexTilingV = 1.0f;
            aMaterials.push_back(r);
        }
        std::vector<VX_V3D_STRING_TYPE> aStrings;
        for (const std::string& s : strings) {
            char* p = static_cast<char*>(G_GetMemoryManager()->Alloc(static_cast<uint32_t>(s.size() + 1)));
            s.copy(p, s.size());
            aStrings.push_back(VX_V3D_STRING_TYPE{static_cast<uint8_t>(s.size()), p});
        }
        std::vector<VX_V3D_MESH11> aMeshes;
        for (const MeshSpec& m : meshes) {
            VX_V3D_MESH11 r = {};
            for (int k = 0; k < 16; ++k) r.fMatrix[k] = m.afMatrix[k];
            // Bounds start inverted so the first vertex sets both. A mesh without vertices keeps
            // the inverted bounds.
            r.vMin = {1e37f, 1e37f, 1e37f};
            r.vMax = {-1e37f, -1e37f, -1e37f};
            for (const VX_V3D_VECTOR3_TYPE& v : m.vertices) {
                r.vMin = {std::min(r.vMin.x, v.x), std::min(r.vMin.y, v.y), std::min(r.vMin.z, v.z)};
                r.vMax = {std::max(r.vMax.x, v.x), std::max(r.vMax.y, v.y), std::max(r.vMax.z, v.z)};
            }
            r.nKind = m.nKind;
            // Integer division: the line mesh's two indices give 0 triangles.
            r.nTriangleCount = static_cast<int32_t>(m.indices.size() / 3);
            r.nVertexCount = static_cast<int32_t>(m.vertices.size());
            r.pVertices = Copy(m.vertices);
            // One (0, 0, 1) normal per vertex.
            if (m.bNormals) r.pNormals = Copy(std::vector<VX_V3D_VECTOR3_TYPE>(m.vertices.size(), {0, 0, 1}));
            r.nTexCoordCount = static_cast<int32_t>(m.texCoords.size());
            r.pTexCoords = Copy(m.texCoords);
            r.nIndexCount = static_cast<int32_t>(m.indices.size());
            r.pIndices = Copy(m.indices);
            aMeshes.push_back(r);
        }
        std::vector<VX_V3D_OBJECT_TYPE> aObjects;
        for (size_t i = 0; i < objects.size(); ++i) {
            const ObjectSpec& o = objects[i];
            VX_V3D_OBJECT_TYPE r = {};
            // Relies on the object names sitting at the front of the string table.
            r.nName = static_cast<int32_t>(i);
            r.nMaterial = o.nMaterial;
            r.nMesh = o.nMesh;
            r.vPivot = o.pivot;
            r.nPosKeyCount = static_cast<int32_t>(o.posKeys.size());
            r.nRotKeyCount = static_cast<int32_t>(o.rotKeys.size());
            r.nScaleKeyCount = static_cast<int32_t>(o.scaleKeys.size());
            r.pPosKeys = Copy(o.posKeys);
            r.pRotKeys = Copy(o.rotKeys);
            r.pScaleKeys = Copy(o.scaleKeys);
            aObjects.push_back(r);
        }
        m_scene.nLastFrame = nLastFrame;
        // The scene total is the sum over meshes; MakeDrawScene gives 2 + 0 = 2.
        for (const VX_V3D_MESH11& m : aMeshes) m_scene.nTriangleCount += m.nTriangleCount;
        // Indices 0, 5, 10 and 15 are the diagonal of a 4x4, so the root matrix is the identity.
        for (int k = 0; k < 16; ++k) m_scene.fRootMatrix[k] = (k % 5 == 0) ? 1.0f : 0.0f;
        m_scene.nStringCount = static_cast<int32_t>(aStrings.size());
        m_scene.pStrings = Copy(aStrings);
        m_scene.nMaterialCount = static_cast<int32_t>(aMaterials.size());
        m_scene.pMaterials = Copy(aMaterials);
        m_scene.nMeshCount = static_cast<int32_t>(aMeshes.size());
        m_scene.pMeshes = Copy(aMeshes);
        m_scene.nObjectCount = static_cast<int32_t>(aObjects.size());
        m_scene.pObjects = Copy(aObjects);
    }
    ~Scene() { G_V3DFreeScene(&m_scene); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The pointer is valid only while the Scene lives, so tests keep it alive across
    // CreateFromV3D.
    VX_V3D_SCENE_TYPE* Get() { return &m_scene; }

private:
    VX_V3D_SCENE_TYPE m_scene = {};
};

}  // namespace modeltest

#endif
