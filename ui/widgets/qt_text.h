// Text crossing between the core (UTF-8 std::string) and Qt (QString), and
// the font the windows share.
#pragma once

#include <QFont>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumivex {

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string to_std(const QString& text) {
    return text.toUtf8().toStdString();
}

// A file name from a dialog as a path, without a trip through the locale.
inline std::filesystem::path to_path(const QString& name) {
    return std::filesystem::path(name.toStdU16String());
}

// The windows' font: NSimSun at 12 pixels, with a CJK fallback where it is
// missing so that Chinese renders.
inline QFont form_font() {
    QFont font;
    font.setFamilies({QStringLiteral("NSimSun"), QStringLiteral("新宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    return font;
}

}  // namespace lumivex
