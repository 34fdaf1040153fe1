// The Signal menu of the main window (both bars): import, export and copy of
// the current channel, the decoded view, the proposed coefficient and the
// tester's key-table exchange.
#pragma once

namespace lumivex {

class DecodedWindow;
class SignalExchange;
class TmainForm;

void add_signal_menu(TmainForm& form, SignalExchange& exchange, DecodedWindow& decoded);

}  // namespace lumivex
