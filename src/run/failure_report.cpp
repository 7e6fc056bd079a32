// Turning a Failure into the "Application Error" box. The report raises nothing and
// ignores the box's answer: whatever happens, the exit status is 1.
#include "run/failure_report.h"

#include <cstdio>

#include "host/window_system.h"
#include "run/module_path.h"

namespace quindarvel {

std::string ReportMessage(std::string_view message) {
    std::string text(message);
    if (!text.empty() && text.back() != '.') text.push_back('.');
    return text;
}

std::string ReportText(const Failure& failure, std::string_view module_name, std::uint32_t offset) {
    char location[9];
    std::snprintf(location, sizeof location, "%08X", static_cast<unsigned>(offset));
    std::string text = "Exception ";
    text.append(FailureKindName(failure.kind));
    text.append(" in module ");
    text.append(module_name);
    text.append(" at ");
    text.append(location);
    text.append(".\n");
    text.append(ReportMessage(failure.message));
    if (text.size() > kReportTextLimit) text.resize(kReportTextLimit);
    return text;
}

int FailureReport(const Failure& failure, std::string_view module_path, const RunPosition& at) {
    const std::string_view name =
        FileName(module_path, WindowSystem::GetPathRules().file_name_delimiters,
                 WindowSystem::IsDBCSEnabled() ? WindowSystem::IsDBCSLeadByte : nullptr);
    // An offset within the image, so that it is the same wherever the image was loaded.
    const auto offset =
        static_cast<std::uint32_t>(failure.address - WindowSystem::GetModuleHandleA());
    const std::string text = ReportText(failure, name, offset);
    const std::string title(kReportTitle);
    if (!at.config.empty()) {
        // What doesn't fit in the memory left is left out: the box comes first.
        try {
            const std::string place =
                PlaceText(at.config, PlaceFailure(failure, at, WindowSystem::GetLineEnds()));
            if (!place.empty()) WindowSystem::SetReportDetail(place.c_str());
        } catch (...) {
        }
    }
    WindowSystem::MessageBoxA(0, text.c_str(), title.c_str(), kMbOk | kMbIconStop | kMbTaskModal);
    return 1;
}

}  // namespace quindarvel
