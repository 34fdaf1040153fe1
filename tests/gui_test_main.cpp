// Window tests run headless against the real windows. No test may touch the
// user's own settings file: LUMIVEX_SETTINGS points into a scratch folder.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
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
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
