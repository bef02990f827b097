#include "views/PopulatedSettings.hpp"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

using SettingsShellTest = PopulatedSettings;

TEST_F(SettingsShellTest, TheBannerShowsTheMessageUntilDismissed) {
    AppCoordinator& app = open();
    QToolButton* dismiss = nullptr;
    for (QToolButton* button : window->window()->findChildren<QToolButton*>())
        if (button->accessibleName() == "Dismiss")
            dismiss = button;
    ASSERT_TRUE(dismiss);
    QWidget* banner = dismiss->parentWidget();
    app.message = std::string();
    settle();
    EXPECT_TRUE(banner->isHidden());

    app.message = "2 windows placed. <b>Not bold</b>";
    settle();
    EXPECT_FALSE(banner->isHidden());
    const auto texts = banner->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* label) {
        return label->text() == "2 windows placed. <b>Not bold</b>" && label->textFormat() == Qt::PlainText;
    }));
    picture("banner");

    dismiss->click();
    EXPECT_EQ(app.message.get(), "");
    settle();
    EXPECT_TRUE(banner->isHidden());
}

TEST_F(SettingsShellTest, FormsArePaddedAndScrolledAndTheLayoutEditorIsNot) {
    open();
    for (const SettingsSection section : allCases<SettingsSection>()) {
        auto* scroll = qobject_cast<QScrollArea*>(&page(section));
        EXPECT_EQ(scroll != nullptr, section != SettingsSection::editor) << rawValue(section);
        if (scroll) {
            EXPECT_EQ(scroll->widget()->layout()->contentsMargins(), QMargins(8, 0, 8, 0));
        }
    }
}

} // namespace
} // namespace quillmar::testing
