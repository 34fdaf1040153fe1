/*
 * Checks FileDialog without showing it. qt_filter turns the pipe-separated filter into Qt's form,
 * and answer_next queues answers that Execute takes in order instead of asking the user.
 */
#include "widgets/file_dialog.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace lumivex {
namespace {

// Each description|pattern pair becomes "description (pattern)", with the pairs joined by ";;"; a
// description that already holds parentheses is kept as it is.
TEST(FileDialog, FiltersInQtForm) {
    EXPECT_EQ(
        FileDialog::qt_filter(QStringLiteral("文本文件(.txt)|*.txt|Word文档|*.doc|所有文件|*.*")),
        QStringLiteral("文本文件(.txt) (*.txt);;Word文档 (*.doc);;所有文件 (*.*)"));
    EXPECT_EQ(FileDialog::qt_filter(QStringLiteral("文本文件(*.txt)|*.txt")),
              QStringLiteral("文本文件(*.txt) (*.txt)"));
}

TEST(FileDialog, AnswersInOrderAndAddsTheDefaultExtension) {
    QWidget parent;
    FileDialog dialog(FileDialog::Mode::Save, &parent, QStringLiteral("SaveDialog1"));
    dialog.FileName = QStringLiteral("波形");
    dialog.DefaultExt = QStringLiteral("*.txt");
    QString offered;
    // A callable answer gets the dialog, so it can see the name offered before it chooses.
    FileDialog::answer_next([&](const FileDialog& d) {
        offered = d.FileName;
        return std::optional<QString>(QStringLiteral("/tmp/x/wave"));
    });
    FileDialog::answer_next(QStringLiteral("/tmp/x/wave.doc"));
    FileDialog::answer_next(std::nullopt);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(offered, QStringLiteral("波形"));
    // The first answer has no extension, so Save adds .txt taken from DefaultExt "*.txt"; the
    // second already ends in .doc and stays as it is.
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/x/wave.txt"));
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/x/wave.doc"));
    // A nullopt answer is a cancel: Execute returns false and FileName keeps the last choice.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/x/wave.doc"));
    EXPECT_EQ(FileDialog::pending_answers(), 0);
}

TEST(FileDialog, OpeningTakesTheChosenNameAsItIsWithoutAddingAnExtension) {
    QWidget parent;
    FileDialog dialog(FileDialog::Mode::Open, &parent, QStringLiteral("OpenDialog1"));
    dialog.DefaultExt = QStringLiteral("*.txt");
    FileDialog::answer_next(QStringLiteral("/tmp/x/wave"));
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/x/wave"));
}

}  // namespace
}  // namespace lumivex
