// Keys of the tester and the production line windows, beside the mouse:
//   tester  Ctrl+PgDown / Ctrl+PgUp   the next / previous key panel, as a
//                                     click on it (in learn mode it flashes),
//                                     the name box ready for typing
//   line    Ctrl+Enter                Unit done (when a unit is under way)
#pragma once

namespace lumivex {

class LineWindow;
class TForm1;

void add_tester_keys(TForm1& tester);
void add_line_keys(LineWindow& line);

}  // namespace lumivex
