/*
 * Gives the words for why a signal could not be generated, in either language, and lists the
 * Generate window's wordings. describe finds the error's code in kErrorWords and fills %1 with the
 * protocol, %2 with the field and %3 with the value. A code the table lacks falls back to the
 * English text of protocols::describe. add_generate_wordings collects every wording of this
 * subsystem.
 */
#include "core/protocols/generate_texts.h"

#include <array>

namespace lumivex {

namespace {

using Code = protocols::ProtocolError::Code;

// The placeholders are numbered rather than %p, %f and %v: %1 is the protocol, %2 the field or key
// and %3 the value. Each code appears once, and the entries are searched, not indexed.
constexpr std::array kErrorWords = {
    CodeWording<Code>{
        Code::UnknownProtocol,
        {"generate.error.unknown_protocol", "没有名为“%1”的协议", "no protocol is called \"%1\""}},
    CodeWording<Code>{Code::MissingField,
                      {"generate.error.missing_field", "%1 需要字段 %2", "%1 needs the field %2"}},
    CodeWording<Code>{Code::FieldTooWide,
                      {"generate.error.field_too_wide", "字段 %2 超出 %1 的范围",
                       "the field %2 does not fit %1"}},
    CodeWording<Code>{Code::NoState,
                      {"generate.error.no_state", "%1 不带状态", "%1 carries no state"}},
    CodeWording<Code>{
        Code::UnknownStateKey,
        {"generate.error.unknown_state_key", "%1 没有状态键“%2”", "%1 has no state key \"%2\""}},
    CodeWording<Code>{
        Code::BadStateValue,
        {"generate.error.bad_state_value", "“%3”不是 %2 的值", "\"%3\" is no value of %2"}},
    CodeWording<Code>{
        Code::StateOutOfRange,
        {"generate.error.state_out_of_range", "%2=%3 超出 %1 的范围", "%2=%3 does not fit %1"}},
    CodeWording<Code>{
        Code::FieldsOfState,
        {"generate.error.fields_of_state", "%1 带的是状态，不是 %2", "%1 carries a state, not %2"}},
};

}  // namespace

// The first entry with the error's code wins.
std::string describe(const protocols::ProtocolError& error, Language language) {
    for (const auto& entry : kErrorWords)
        if (entry.code == error.code)
            return fill_in(entry.words.in(language), {error.protocol, error.field, error.value});
    return protocols::describe(error);
}

// Window wordings come first, then the error wordings in table order.
void add_generate_wordings(std::vector<Wording>& into) {
    for (const Wording* w :
         {&kGenerateItem, &kGenerateTitle, &kGenerateProtocol, &kGenerateAddress, &kGenerateCommand,
          &kGenerateState, &kGenerateRepeats, &kGenerateChannel, &kGenerateButton, &kGenerateKeys,
          &kGenerateDone, &kGenerateTesterNote, &kGenerateBadNumber})
        into.push_back(*w);
    for (const auto& entry : kErrorWords)
        into.push_back(entry.words);
}

}  // namespace lumivex
