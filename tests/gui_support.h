// A whole program per test, driven through its real windows.
#pragma once

#include <QAction>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "app/main_form.h"
#include "app/program.h"
#include "capture/frame_encoder.h"
#include "capture/virtual_hid_bus.h"

namespace lumivex::test {

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        // No test sees the machine's own HID devices: the program's devices
        // are a virtual bus that tests plug simulated boxes into.
        bus = std::make_shared<VirtualHidBus>();
        ProgramOptions options;
        options.backend = bus;
        program = std::make_unique<Program>(std::move(options));
        program->mainForm->end_process = [this](int code) { exit_codes.push_back(code); };
    }
    void TearDown() override { program.reset(); }

    TmainForm& main_form() { return *program->mainForm; }
    ChannelStore& store() { return program->store; }

    // Lets the start-up timer tick, as the message loop would.
    void finish_startup() {
        QTRY_VERIFY_WITH_TIMEOUT(!main_form().Timer1->isActive(), 2000);
    }

    // The capture box sends the frame that carries `levels`.
    void capture(std::span<const double> levels) {
        auto reports = encode_frame(levels);
        ASSERT_TRUE(reports) << reports.error();
        for (const Report& r : *reports) send_report(r);
    }
    void send_report(std::span<const std::uint8_t> bytes) {
        main_form().ReceiveReport(nullptr, 0, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    }

    void trigger(std::string_view item) {
        QAction* action = main_form().menu_item(item);
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    std::shared_ptr<VirtualHidBus> bus;
    std::unique_ptr<Program> program;
    std::vector<int> exit_codes;
};

}  // namespace lumivex::test
