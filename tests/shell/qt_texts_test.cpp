#include <gtest/gtest.h>

#include <QCoreApplication>
#include <utility>

#include "shell/qt_texts.h"

namespace talvoran::test {
namespace {

// The texts of Qt's file dialog, as a person sees them in "Vybrat místo…" and the other choosers.
TEST(QtTextsTest, QtsOwnDialogsSpeakCzech) {
    int argc = 1;
    char name[] = "test_shell";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    ASSERT_TRUE(shell::speak_czech(application)) << "the Debian package qt6-translations-l10n is missing";
    const std::pair<const char*, const char*> english[] = {{"QFileDialog", "Look in:"},
                                                           {"QFileDialog", "File &name:"},
                                                           {"QFileDialog", "Files of type:"},
                                                           {"QFileDialog", "&Save"},
                                                           {"QPlatformTheme", "Cancel"}};
    for (const auto& [context, text] : english) {
        EXPECT_NE(QCoreApplication::translate(context, text).toStdString(), text) << context;
    }
}

}  // namespace
}  // namespace talvoran::test
