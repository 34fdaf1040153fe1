// Window tests run headless against the real windows. No test may touch the
// user's own settings file: LUMIVEX_SETTINGS points into a scratch folder.
// Nothing is left outside it either: Qt's runtime folder (which Qt makes in
// the temporary folder when XDG_RUNTIME_DIR is not set) is the scratch
// folder too.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QTemporaryDir scratch;
    if (std::getenv("LUMIVEX_SETTINGS") == nullptr) {
        const QByteArray path =
            QDir(scratch.path()).filePath(QStringLiteral("IR_SET.txt")).toUtf8();
        qputenv("LUMIVEX_SETTINGS", path);
    }
    // QTemporaryDir makes the folder readable by its owner only, as Qt
    // wants a runtime folder.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr)
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(scratch.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
