// Texts of the Source menu (where captures come from besides the capture
// box) and of the Send window, in both languages. "%1", "%2", ... stand for
// the values the code fills in.
#pragma once

#include <vector>

#include "core/words/captions.h"

namespace lumivex {

// --- the Source menu
inline constexpr Wording kSourceMenu{"source.menu", "信号源", "Source"};
// Menu item that makes the capture box the source again.
inline constexpr Wording kSourceBoxItem{"source.box_item", "采集盒", "Capture box"};
// Shown in place of the device entries when no device other than the box is present.
inline constexpr Wording kSourceNoDevice{"source.no_device", "(没有其他设备)", "(no other device)"};

// --- why a device stopped or could not start: %1 the device, %2 the system's text
inline constexpr Wording kSourceNotFound{"source.not_found", "%1: 找不到设备或程序。%2",
                                         "%1: the device or program is not there. %2"};
// Like every failure text here, %1 names the device and %2 carries the system's own message, after
// a sentence break.
inline constexpr Wording kSourceNotPermitted{
    "source.not_permitted", "%1: 没有使用权限 (缺少 udev 规则或用户组)。%2",
    "%1: not permitted to use it (a udev rule or group is missing). %2"};
inline constexpr Wording kSourceBusy{"source.busy", "%1: 另一个程序正在使用该设备。%2",
                                     "%1: another program is using the device. %2"};
inline constexpr Wording kSourceUnplugged{"source.unplugged", "%1: 设备已拔出。%2",
                                          "%1: the device was unplugged. %2"};
inline constexpr Wording kSourceNotSupported{"source.not_supported", "%1: 设备不支持此操作。%2",
                                             "%1: the device cannot do this. %2"};
// General text for failures that none of the specific messages above covers.
inline constexpr Wording kSourceFailed{"source.failed", "%1: 失败。%2", "%1: failed. %2"};
// Has no placeholder, so it can stand alone after one of the failure messages.
inline constexpr Wording kSourceBackToBox{"source.back_to_box", "已改回采集盒。",
                                          "The capture box is used again."};

// --- the Send window
inline constexpr Wording kSendItem{"source.send_item", "发送...", "Send..."};
inline constexpr Wording kSendTitle{"source.send_title", "发送信号", "Send signal"};
inline constexpr Wording kSendDevice{"source.send_device", "设备", "Device"};
inline constexpr Wording kSendWhat{"source.send_what", "发送", "Send"};
// This choice and the next two name where the signal to send comes from.
inline constexpr Wording kSendChannel{"source.send_channel", "当前通道", "Current channel"};
inline constexpr Wording kSendLearnedKey{"source.send_learned_key", "已学习的按键", "Learned key"};
inline constexpr Wording kSendGenerated{"source.send_generated", "生成的信号", "Generated signal"};
inline constexpr Wording kSendProtocol{"source.send_protocol", "协议", "Protocol"};
inline constexpr Wording kSendAddress{"source.send_address", "地址", "Address"};
inline constexpr Wording kSendCommand{"source.send_command", "命令", "Command"};
// This field takes Hz, whereas the decoded view shows the carrier in kHz.
inline constexpr Wording kSendCarrier{"source.send_carrier", "载波 (Hz)", "Carrier (Hz)"};
inline constexpr Wording kSendDuty{"source.send_duty", "占空比 (%)", "Duty cycle (%)"};
inline constexpr Wording kSendRepeats{"source.send_repeats", "重复次数", "Repeats"};
inline constexpr Wording kSendButton{"source.send_button", "发送", "Send"};
inline constexpr Wording kSendClose{"source.send_close", "关闭", "Close"};
inline constexpr Wording kSendNoSender{"source.send_no_sender", "没有能发送的设备。",
                                       "No device can send."};
// %1 says why there is nothing to send.
inline constexpr Wording kSendNothing{"source.send_nothing", "没有可发送的信号: %1",
                                      "Nothing to send: %1"};
// %1 is the text the user typed and %2 names the field that expected a number.
inline constexpr Wording kSendBadNumber{"source.send_bad_number", "\"%1\" 不是有效的 %2。",
                                        "\"%1\" is not a valid %2."};
// %1 is the number of levels, %2 the device and %3 the number of repeats. The Chinese text places
// %2 before %1.
inline constexpr Wording kSendDone{"source.send_done", "已通过 %2 发送 %1 电平 (重复 %3 次)。",
                                   "Sent %1 levels through %2 (%3 repeats)."};

void add_source_wordings(std::vector<Wording>& into);

}  // namespace lumivex
