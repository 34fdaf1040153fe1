#include "app/program.h"

#include "app/main_form.h"
#include "i18n/about_form.h"
#include "tester/tester_form.h"

namespace lumivex {

Program::Program() {
    mainForm = std::make_unique<TmainForm>(store, language);
    Form1 = std::make_unique<TForm1>(store, language);
    Form2 = std::make_unique<TForm2>();
    mainForm->attach_windows(Form1.get(), Form2.get());
}

Program::~Program() {
    // The main window refers to the other two; it goes first.
    mainForm.reset();
}

}  // namespace lumivex
