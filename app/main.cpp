#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/main_form.h"
#include "app/program.h"
#include "app/qt_text.h"
#include "i18n/captions.h"
#include "tester/tone.h"

namespace {

constexpr const char* kUsage =
    "usage: lumivex [--help]\n"
    "\n"
    "Infrared remote-control waveform analyser and production tester.\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "lumivex: unknown option %s\n%s", argv[i], kUsage);
        return 2;
    }
    lumivex::check_platform();
    QApplication app(argc, argv);
    lumivex::set_tone_message_pump([] { QApplication::processEvents(); });
    QApplication::setApplicationName(lumivex::qs(lumivex::kApplicationTitle));
    lumivex::Program program;
    program.mainForm->show();
    return QApplication::exec();
}
