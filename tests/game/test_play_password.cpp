// The password page: only a level's whole password starts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play/play_items.h"
#include "tests/game/test_play_menu_fixture.h"

namespace {

using menutest::Commands;

// Centres of the virtual-screen boxes (the fixture has no display: 1024 x 768 display pixels).
constexpr int kPasswordPlayX = 664, kPasswordButtonsY = 652;
int DigitX(int i) { return 199 + 80 * i + 36; }
constexpr int kDigitY = 500;

class PasswordPage : public menutest::MenuFixture {
protected:
    // Types the digits on a freshly set-up page (each starts at 0 and steps up by a click) and presses Play;
    // the sounds of that press. The page's fade (if it changes) is then let finish.
    std::vector<int> Enter(const std::string& sDigits) {
        GoTo(MENU_PAGE_PASSWORD);
        G_SetupPasswordPage();
        for (int i = 0; i < PASSWORD_DIGIT_COUNT; ++i) {
            for (int n = 0; n < sDigits[static_cast<size_t>(i)] - '0'; ++n) {
                Click(DigitX(i), kDigitY);
                Frame();
            }
        }
        m_aSounds.clear();
        Commands().clear();
        Click(kPasswordPlayX, kPasswordButtonsY);
        Frame();
        const std::vector<int> aSounds = m_aSounds;
        Settle();
        return aSounds;
    }
};

// Each level's password with one digit changed, in every place: refused, whatever the others.
TEST_F(PasswordPage, APasswordWrongInAnyOneDigitIsRefused) {
    for (int nLevel = 0; nLevel < G_GetLevelCount(); ++nLevel) {
        const char* szPassword = G_GetLevelPassword(G_GetLevelName(nLevel));
        ASSERT_NE(szPassword, nullptr) << nLevel;
        ASSERT_EQ(std::string(szPassword).size(), static_cast<size_t>(PASSWORD_DIGIT_COUNT));
        for (int i = 0; i < PASSWORD_DIGIT_COUNT; ++i) {
            std::string sTyped = szPassword;
            sTyped[static_cast<size_t>(i)] = static_cast<char>('0' + (sTyped[static_cast<size_t>(i)] - '0' + 1) % 4);
            SCOPED_TRACE(std::string(G_GetLevelName(nLevel)) + ": " + sTyped);
            EXPECT_EQ(Enter(sTyped), std::vector<int>{SOUND_BADPASS});
            EXPECT_STREQ(G_GetPasswordPage()->szCaption, "Invalid Password");
            EXPECT_EQ(g_GameState, MENU_PAGE_PASSWORD);
            EXPECT_TRUE(Commands().empty());
        }
        // The whole password starts its level.
        SCOPED_TRACE(szPassword);
        EXPECT_EQ(Enter(szPassword), std::vector<int>{SOUND_GAMESTART});
        EXPECT_STREQ(G_GetStartMapName(), G_GetLevelName(nLevel));
        EXPECT_EQ(Commands(), std::vector<std::string>{std::string("mapplay ") + G_GetLevelName(nLevel)});
    }
}

}  // namespace
