// Makes a manual page (troff, man macros) from a program's own --help text,
// so that the manual and the help never disagree. Runs on the build machine:
//   lumivex-manpage --program PATH --name NAME --summary TEXT --version TEXT
//                   [--see-also PAGE]... --output FILE
// When the help lists "Subcommands:", the --help of each is added as a
// section of its own. The help texts read are CLI11's layout and the plain
// usage text of lumivex: a "Usage:" line, headings ending in ":", and items
// indented by two blanks whose text starts after a run of blanks or on the
// lines below, indented further.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One entry of a section. term is the text before the first run of two blanks, such as an option
// or a subcommand name, and text is the description after it, with continuation lines joined by
// single spaces.
struct Item {
    std::string term;
    std::string text;
};

struct Section {
    std::string title;
    std::vector<Item> items;
};

// The parsed --help of one program or subcommand, used both for the top-level page and for each
// command's section.
struct Help {
    std::string usage;                    // after "usage: NAME"
    std::vector<std::string> paragraphs;  // text outside the sections
    std::vector<Section> sections;
};

// Strips spaces only; tabs are kept.
std::string trim(const std::string& s) {
    const auto begin = s.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// A line of only spaces counts as indented by its whole length.
std::size_t indent_of(const std::string& line) {
    const auto n = line.find_first_not_of(' ');
    return n == std::string::npos ? line.size() : n;
}

// Only s is lowered, so prefix must be given in lower case, as "usage:" is.
bool starts_with_nocase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    }
    return true;
}

void append_text(std::string& to, const std::string& more) {
    if (more.empty())
        return;
    if (!to.empty())
        to += ' ';
    to += more;
}

// Reads the help line by line as a small state machine. section points at the heading whose items
// are being filled and is re-taken from back() after each push_back, since growing the vector
// moves its elements; paragraph_open tells whether unindented text extends the last paragraph, and
// a blank line closes both.
Help parse_help(const std::string& text, const std::string& program) {
    Help help;
    std::istringstream in(text);
    std::string line;
    Section* section = nullptr;
    bool paragraph_open = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string body = trim(line);
        if (body.empty()) {
            paragraph_open = false;
            section = nullptr;
            continue;
        }
        // Checked before indentation, so an indented usage line counts too; with program "prog",
        // "Usage: prog [OPTIONS]" leaves "[OPTIONS]".
        if (starts_with_nocase(body, "usage:")) {
            std::string usage = trim(body.substr(6));
            if (usage.rfind(program, 0) == 0)
                usage = trim(usage.substr(program.size()));
            help.usage = usage;
            continue;
        }
        const std::size_t indent = indent_of(line);
        // A heading is unindented, ends in a colon and has no blank: "Options:" becomes section
        // Options, while "More options:" is read as a paragraph.
        if (indent == 0 && body.back() == ':' && body.find(' ') == std::string::npos) {
            help.sections.push_back({body.substr(0, body.size() - 1), {}});
            section = &help.sections.back();
            continue;
        }
        // Unindented text, or a line indented by one blank before any heading, is description.
        // Consecutive such lines join into one paragraph, and clearing section makes later
        // indented lines open a fresh Options section.
        if (indent == 0 || (section == nullptr && help.sections.empty() && indent < 2)) {
            if (paragraph_open)
                append_text(help.paragraphs.back(), body);
            else
                help.paragraphs.push_back(body);
            paragraph_open = true;
            section = nullptr;
            continue;
        }
        if (section == nullptr) {
            // Items below a usage line without a heading: options.
            help.sections.push_back({"Options", {}});
            section = &help.sections.back();
        }
        // A line indented by two blanks or fewer, or the first line of a section, starts an item:
        // "  -h,--help  Print help" gives term "-h,--help" and text "Print help". Deeper lines
        // extend the last item's text.
        if (indent <= 2 || section->items.empty()) {
            const auto gap = body.find("  ");
            if (gap == std::string::npos) {
                section->items.push_back({body, {}});
            } else {
                section->items.push_back({body.substr(0, gap), trim(body.substr(gap))});
            }
        } else {
            append_text(section->items.back().text, body);
        }
    }
    return help;
}

// Text for troff: backslashes and dashes escaped, no line starting with a
// control character.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // A leading dot or apostrophe would be read as a request; the zero-width \& in front keeps the
    // line as text.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// "-h,--help" as "-h, --help"; the value names of an option in italics.
std::string term_roff(const std::string& term) {
    std::string spaced;
    for (std::size_t i = 0; i < term.size(); ++i) {
        spaced += term[i];
        if (term[i] == ',' && i + 1 < term.size() && term[i + 1] != ' ')
            spaced += ' ';
    }
    const auto blank =
        spaced.find(' ', spaced.rfind(", ") == std::string::npos ? 0 : spaced.rfind(", ") + 2);
    if (blank == std::string::npos)
        return "\\fB" + roff(spaced) + "\\fR";
    return "\\fB" + roff(spaced.substr(0, blank)) + "\\fR \\fI" + roff(spaced.substr(blank + 1)) +
           "\\fR";
}

// Upper-cases the title and renames the Positionals and Subcommands headings; main compares
// against COMMANDS to find the subcommands.
std::string section_title(std::string title) {
    for (char& c : title)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (title == "POSITIONALS")
        return "ARGUMENTS";
    if (title == "SUBCOMMANDS")
        return "COMMANDS";
    return title;
}

// With subsections, each section becomes an italic title over an indented block inside a command's
// section and keeps its case; otherwise it becomes a top-level .SH heading.
void write_sections(std::ostream& out, const Help& help, bool subsections) {
    for (const auto& section : help.sections) {
        if (subsections)
            out << ".PP\n.I " << roff(section.title == "Positionals" ? "Arguments" : section.title)
                << "\n.RS\n";
        else
            out << ".SH " << section_title(section.title) << "\n";
        for (const auto& item : section.items)
            out << ".TP\n" << term_roff(item.term) << "\n" << roff(item.text) << "\n";
        if (subsections)
            out << ".RE\n";
    }
}

// Runs command through the shell and gathers its standard output. Success needs both popen and an
// exit status of zero as pclose reports it.
bool run(const std::string& command, std::string& output) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    return ::pclose(pipe) == 0;
}

// Wraps s in single quotes for the shell; an embedded quote closes, escapes and reopens the
// quoting, so it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
    std::string program, name, summary, version, output;
    std::vector<std::string> see_also;
    // Options come in name-value pairs, and the loop bound skips a last option that has no value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--program")
            program = value;
        else if (option == "--name")
            name = value;
        else if (option == "--summary")
            summary = value;
        else if (option == "--version")
            version = value;
        else if (option == "--see-also")
            see_also.push_back(value);
        else if (option == "--output")
            output = value;
        else {
            std::cerr << "lumivex-manpage: unknown option " << option << "\n";
            return 2;
        }
    }
    // Summary and version may be left empty, which leaves those fields of the page empty.
    if (program.empty() || name.empty() || output.empty()) {
        std::cerr << "usage: lumivex-manpage --program PATH --name NAME --summary TEXT "
                     "--version TEXT [--see-also PAGE]... --output FILE\n";
        return 2;
    }
    std::string text;
    if (!run(quoted(program) + " --help", text)) {
        std::cerr << "lumivex-manpage: " << program << " --help failed\n";
        return 1;
    }
    // The page name is stripped from the usage line, not the program path.
    const Help help = parse_help(text, name);

    std::ostringstream page;
    std::string upper = name;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Section 1 with an empty date field, and the version in the field after it.
    page << ".TH " << roff(upper) << " 1 \"\" \"" << roff(version) << "\" \"User Commands\"\n";
    page << ".SH NAME\n" << roff(name) << " \\- " << roff(summary) << "\n";
    page << ".SH SYNOPSIS\n.B " << roff(name) << "\n" << roff(help.usage) << "\n";
    if (!help.paragraphs.empty()) {
        page << ".SH DESCRIPTION\n";
        for (std::size_t i = 0; i < help.paragraphs.size(); ++i)
            page << (i ? ".PP\n" : "") << roff(help.paragraphs[i]) << "\n";
    }
    write_sections(page, help, false);
    // Each item of the COMMANDS section is run with --help and gets a section of its own after the
    // top-level sections. One failing command stops the whole page with status 1.
    for (const auto& section : help.sections) {
        if (section_title(section.title) != "COMMANDS")
            continue;
        for (const auto& item : section.items) {
            std::string sub_text;
            if (!run(quoted(program) + " " + quoted(item.term) + " --help", sub_text)) {
                std::cerr << "lumivex-manpage: " << program << " " << item.term
                          << " --help failed\n";
                return 1;
            }
            // The prefix stripped is the name followed by the command, so "Usage: NAME CMD
            // [OPTIONS]" leaves "[OPTIONS]".
            const Help sub = parse_help(sub_text, name + " " + item.term);
            page << ".SH \"" << roff(section_title(name + " " + item.term)) << "\"\n";
            page << ".B " << roff(name + " " + item.term) << "\n" << roff(sub.usage) << "\n";
            for (const auto& paragraph : sub.paragraphs)
                page << ".PP\n" << roff(paragraph) << "\n";
            write_sections(page, sub, true);
        }
    }
    if (!see_also.empty()) {
        page << ".SH \"SEE ALSO\"\n";
        for (std::size_t i = 0; i < see_also.size(); ++i) {
            // Each entry is split at its first '(': "other(1)" gives .BR other (1), with the name
            // in bold and the section in roman. Every entry but the last gets a trailing comma.
            const auto paren = see_also[i].find('(');
            page << ".BR " << roff(see_also[i].substr(0, paren)) << " " << see_also[i].substr(paren)
                 << (i + 1 < see_also.size() ? " ," : "") << "\n";
        }
    }
    // Binary mode writes the newlines unchanged; the stream state checked below covers both the
    // open and the write.
    std::ofstream file(output, std::ios::binary);
    file << page.str();
    if (!file) {
        std::cerr << "lumivex-manpage: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
