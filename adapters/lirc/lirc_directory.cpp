/*
 * Lists the IR device nodes under a sysfs rc directory, reading each rc device's name and driver
 * from its uevent file and opening each node through the backend to learn its abilities or why it
 * cannot be opened. Entries are sorted by node number; devices() reduces them to SourceDevice, and
 * open_capture and open_sender build per-device objects over the same backend.
 */
#include "adapters/lirc/lirc_directory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumivex {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty string, so both uevent values then fall back to "".
std::string file_text(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number of "lirc12" (12), for ordering.
long node_number(const std::string& name) {
    // Called only on names checked to be "lirc" plus digits, so skipping 4 characters lands on the
    // number.
    return std::strtol(name.c_str() + 4, nullptr, 10);
}

}  // namespace

// The character after the key must be '=', so "DEV_NAME" does not match "DEV_NAMEX=..."; the first
// matching line wins and "DEV_NAME=" gives "".
std::optional<std::string> uevent_value(const std::string& uevent_text, const std::string& key) {
    std::istringstream lines(uevent_text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
            line[key.size()] == '=')
            return line.substr(key.size() + 1);
    }
    return std::nullopt;
}

LircDirectory::LircDirectory(LircBackend& backend, std::string sysfs_rc, std::string dev,
                             LircReceiveSettings receive)
    : backend_(backend), sysfs_rc_(std::move(sysfs_rc)), dev_(std::move(dev)), receive_(receive) {}

std::vector<LircDeviceEntry> LircDirectory::entries() {
    std::vector<std::pair<long, LircDeviceEntry>> found;
    std::error_code error;
    // Walk errors land in the error_code, so a missing sysfs_rc gives an empty list instead of an
    // exception.
    for (const fs::directory_entry& rc : fs::directory_iterator(sysfs_rc_, error)) {
        std::error_code inner;
        for (const fs::directory_entry& node : fs::directory_iterator(rc.path(), inner)) {
            const std::string name = node.path().filename().string();
            // Keeps "lirc0" or "lirc12" but skips "lirc" and "lircx".
            if (name.rfind("lirc", 0) != 0 || name.size() == 4 ||
                name.find_first_not_of("0123456789", 4) != std::string::npos)
                continue;
            // The uevent is the rc device's, so every lirc node under one rc shares its name and
            // driver.
            const std::string uevent = file_text(rc.path() / "uevent");
            LircDeviceEntry entry;
            entry.name = uevent_value(uevent, "DEV_NAME").value_or("");
            entry.driver = uevent_value(uevent, "DRV_NAME").value_or("");
            entry.device.id = (fs::path(dev_) / name).string();
            entry.device.label = entry.name.empty() ? name : entry.name;
            if (!entry.driver.empty())
                entry.device.label += " (" + entry.driver + ")";
            // The opened file lives only within this statement, so each node is closed again
            // before the next is tried.
            auto opened = backend_.open(entry.device.id);
            if (!opened) {
                entry.problem = lirc_source_error(opened.failure().code, false);
            } else if (auto features = opened.value()->features(); !features) {
                entry.problem = lirc_source_error(features.failure().code, true);
            } else {
                entry.device.can_receive = (*features & lirc::kCanRecMode2) != 0;
                entry.device.can_send = (*features & lirc::kCanSendPulse) != 0;
                entry.device.measures_carrier = (*features & lirc::kCanMeasureCarrier) != 0;
            }
            found.emplace_back(node_number(name), std::move(entry));
        }
    }
    // Numeric order puts lirc2 before lirc10, which string order would reverse.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LircDeviceEntry> listed;
    for (auto& [number, entry] : found)
        listed.push_back(std::move(entry));
    return listed;
}

std::vector<SourceDevice> LircDirectory::devices() {
    std::vector<SourceDevice> listed;
    for (LircDeviceEntry& entry : entries())
        listed.push_back(std::move(entry.device));
    return listed;
}

std::unique_ptr<CaptureSource> LircDirectory::open_capture(const std::string& id) {
    return std::make_unique<LircCapture>(backend_, id, receive_);
}

// Only a successful feature read without send ability gives nullptr; an open or feature failure
// still yields a sender whose send() reports it.
std::unique_ptr<SignalSender> LircDirectory::open_sender(const std::string& id) {
    auto opened = backend_.open(id);
    if (opened) {
        auto features = opened.value()->features();
        if (features && (*features & lirc::kCanSendPulse) == 0)
            return nullptr;
    }
    return std::make_unique<LircSender>(backend_, id);
}

}  // namespace lumivex
