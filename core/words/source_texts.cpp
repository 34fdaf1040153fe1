/*
 * Copies every text of the Source menu and of the Send window into a caller's list. It goes
 * through the constants declared in source_texts.h in a fixed order: the menu first, then the
 * device failure messages, then the Send window.
 */
#include "core/words/source_texts.h"

namespace lumivex {

// Appends to `into` without clearing it. A Wording added to source_texts.h does not reach the list
// until its address is also added here.
void add_source_wordings(std::vector<Wording>& into) {
    // The loop runs over an initializer list of pointers, so each text is copied only once, by
    // push_back. The list order is the order of appending.
    for (const Wording* w : {&kSourceMenu,
                             &kSourceBoxItem,
                             &kSourceNoDevice,
                             &kSourceNotFound,
                             &kSourceNotPermitted,
                             &kSourceBusy,
                             &kSourceUnplugged,
                             &kSourceNotSupported,
                             &kSourceFailed,
                             &kSourceBackToBox,
                             &kSendItem,
                             &kSendTitle,
                             &kSendDevice,
                             &kSendWhat,
                             &kSendChannel,
                             &kSendLearnedKey,
                             &kSendGenerated,
                             &kSendProtocol,
                             &kSendAddress,
                             &kSendCommand,
                             &kSendCarrier,
                             &kSendDuty,
                             &kSendRepeats,
                             &kSendButton,
                             &kSendClose,
                             &kSendNoSender,
                             &kSendNothing,
                             &kSendBadNumber,
                             &kSendDone})
        into.push_back(*w);
}

}  // namespace lumivex
