// lumivex-cli language check|template: language files for added interface
// languages (i18n/text_catalogue.h).
#pragma once

#include <iosfwd>
#include <string>

namespace lumivex {

// Lists the keys the file lacks (shown in English), keys no text has and
// texts whose %1, %2 ... differ from the English ones. 0 when there are none,
// 1 when the file is refused or lacks anything.
int run_language_check(const std::string& path, std::ostream& out, std::ostream& err);

// A language file with every key and its English text, to translate.
int run_language_template(const std::string& name, const std::string& code, std::ostream& out);

}  // namespace lumivex
