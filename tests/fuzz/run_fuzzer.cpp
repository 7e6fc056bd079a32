// A libFuzzer target that runs the whole program against the in-memory host. The
// fuzzer's bytes are the configuration file; integers taken from the end of the
// input choose the read sizes and read failures, the close result and the windows'
// rectangles and title quirks, and whether the host's lines end at a lone LF too. Beside crashes
// and undefined behaviour (the target is built with ASan and UBSan), each run is checked against a
// model of the rules written apart from the program: the host must see exactly the lookups,
// rectangle queries, placements, close and error box that the model predicts, with percentages that
// the model's own decoding of the lines gives; nothing may follow a failure, and no read may follow
// the end of data. The model (fuzz_model.cpp) shares no code with the program beyond the seam's
// types: it decodes percentages, computes placements in exact rational arithmetic and words its
// messages on its own.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "config/config_reader.h"
#include "fuzz/fuzz_model.h"
#include "memory_host/memory_window_system.h"
#include "run/run.h"
#include "zoom/growth.h"

namespace qv = quindarvel;
namespace mh = quindarvel::memory_host;

namespace {

using fuzz_model::Hex;
using fuzz_model::Prediction;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "property violated: %s\n", what.c_str());
    std::abort();
}

void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

// --- the input ----------------------------------------------------------------

const char* const kTitles[] = {
    "Untitled - Notepad", "Calculator",          "Notes - Editor", "notes", "",
    "\334BER uber",       "tab\there $19 // 25",
};

constexpr std::uint32_t kErrorCodes[] = {2, 3, 4, 5, 6, 23, 100, 101, 106, 1117};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);

    std::vector<mh::ReadStep> reads(input.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (mh::ReadStep& step : reads) {
        const int kind = input.ConsumeIntegralInRange(0, 9);
        if (kind <= 6) step.max_bytes = input.ConsumeIntegralInRange<std::uint32_t>(0, 130);
        if (kind == 7) step.error = qv::kErrorBrokenPipe;
        if (kind == 8) step.error = input.PickValueInArray(kErrorCodes);
    }
    const std::uint32_t close_error = input.ConsumeBool() ? input.PickValueInArray(kErrorCodes) : 0;
    const bool lone_lf_ends_line = input.ConsumeBool();  // a POSIX host's line ends

    std::vector<mh::Window> windows;
    std::uint32_t handle = 0x10;
    for (const char* title : kTitles) {
        mh::Window w{handle, title, {100, 100, 900, 700}};
        handle += 0x10;
        const auto flags = input.ConsumeIntegral<std::uint8_t>();
        if (flags & 0x01) {
            w.rect = {input.ConsumeIntegral<std::int16_t>(), input.ConsumeIntegral<std::int16_t>(),
                      input.ConsumeIntegral<std::int16_t>(), input.ConsumeIntegral<std::int16_t>()};
        }
        if (flags & 0x02) {
            w.rect = {input.ConsumeIntegral<std::int32_t>(), input.ConsumeIntegral<std::int32_t>(),
                      input.ConsumeIntegral<std::int32_t>(), input.ConsumeIntegral<std::int32_t>()};
        }
        if (flags & 0x04) w.reported_length = input.ConsumeIntegralInRange(-2, 40);
        if (flags & 0x08) w.reported_length = INT32_MAX;
        if (flags & 0x10) w.copy_limit = input.ConsumeIntegralInRange<std::size_t>(0, 20);
        if (flags & 0x20) w.handle |= 0x80000000u;
        windows.push_back(w);
    }
    const std::string config = input.ConsumeRemainingBytesAsString();

    // What the reads deliver before the stream ends or fails.
    std::size_t delivered = 0;
    std::optional<std::uint32_t> error_at_end;
    bool ended = false;
    for (const mh::ReadStep& step : reads) {
        if (step.error != 0) {
            if (step.error != qv::kErrorBrokenPipe) error_at_end = step.error;
            ended = true;
            break;
        }
        const std::size_t count =
            std::min({std::size_t{128}, std::size_t{step.max_bytes}, config.size() - delivered});
        if (count == 0) {
            ended = true;
            break;
        }
        delivered += count;
    }
    if (!ended) delivered = config.size();

    const Prediction prediction = fuzz_model::Predict(
        config.substr(0, delivered), lone_lf_ends_line, error_at_end, close_error, windows);

    mh::Reset();
    mh::State& host = mh::Host();
    host.module_path = "C:\\Tools\\quindarvel.exe";
    host.files["C:\\Tools\\quindarvel.cfg"] = {config, reads, close_error};
    host.windows = windows;
    host.line_ends = lone_lf_ends_line ? qv::LineEnds::kCrOrLf : qv::LineEnds::kCr;
    const int status = qv::Run();

    Check(status == (prediction.failure ? 1 : 0), "exit status");
    Check(std::count(host.calls.begin(), host.calls.end(), "GetModuleFileNameA 261") == 1,
          "one module path per run");

    // The significant calls, in order, end with the box when the run failed.
    std::vector<std::string> significant;
    bool read_ended = false;
    std::int64_t title_length = -1;
    for (const std::string& call : host.calls) {
        if (call.rfind("ReadFile ", 0) == 0) {
            Check(!read_ended, "a read after the end of data or a failed read: " + call);
            read_ended = call.find(" -> 0") != std::string::npos ||
                         call.find(" -> error") != std::string::npos;
        } else if (call.rfind("GetWindowTextLengthA ", 0) == 0) {
            title_length = -1;
            for (const mh::Window& w : windows) {
                if (call == "GetWindowTextLengthA " + Hex(w.handle)) {
                    title_length =
                        w.reported_length.value_or(static_cast<std::int32_t>(w.title.size()));
                }
            }
        } else if (call.rfind("GetWindowTextA ", 0) == 0) {
            Check(title_length > 0 &&
                      call.substr(call.rfind(' ') + 1) == std::to_string(title_length + 1),
                  "a title fetched with the wrong size: " + call);
        } else if (call.rfind("EnumWindows", 0) == 0 || call.rfind("GetWindowRect", 0) == 0 ||
                   call.rfind("SetWindowPos", 0) == 0 || call.rfind("CloseHandle", 0) == 0) {
            significant.push_back(call);
        }
    }
    if (significant != prediction.calls) {
        std::string detail = "host saw:";
        for (const auto& c : significant) detail += "\n  " + c;
        detail += "\nmodel says:";
        for (const auto& c : prediction.calls) detail += "\n  " + c;
        Fail(detail);
    }

    if (prediction.failure) {
        std::size_t n = host.calls.size();
        // Where in the file the failure lies, for hosts that show more than the box,
        // comes just before it, naming the file.
        if (n >= 2 && host.calls[n - 2].rfind("SetReportDetail ", 0) == 0) {
            Check(host.calls[n - 2].rfind("SetReportDetail C:\\Tools\\quindarvel.cfg", 0) == 0,
                  "the report's detail: " + host.calls[n - 2]);
            host.calls.erase(host.calls.end() - 2);
            --n;
        }
        Check(n >= 3 && host.calls[n - 3] == "IsDBCSEnabled" &&
                  host.calls[n - 2] == "GetModuleHandleA",
              "the report is not all that follows the failure");
        // The box's text, whatever the location of the failure in the image.
        const std::string& box = host.calls.back();
        const std::string head = "MessageBoxA 0x0 Exception " + prediction.failure->kind +
                                 " in module quindarvel.exe at ";
        Check(box.size() > head.size() + 8 && box.compare(0, head.size(), head) == 0,
              "the box: " + box);
        const std::string location = box.substr(head.size(), 8);
        Check(location.find_first_not_of("0123456789ABCDEF") == std::string::npos,
              "the box's location: " + box);
        std::string text = "Exception " + prediction.failure->kind +
                           " in module quindarvel.exe at " + location + ".\n" +
                           prediction.failure->message;
        if (!prediction.failure->message.empty() && prediction.failure->message.back() != '.') {
            text += '.';
        }
        if (text.size() > 1023) text.resize(1023);
        // The box takes its text as a C string, so it shows what comes before a NUL.
        text.resize(std::min(text.size(), text.find('\0')));
        Check(box == "MessageBoxA 0x0 " + text + " | Application Error 0x2010", "the box: " + box);
    } else {
        const std::size_t n = host.calls.size();
        Check(
            n >= 2 && host.calls[n - 2] == "CloseHandle" && host.calls[n - 1] == "FinishPlacements",
            "a normal run ends with the close, then the placements made");
    }
    return 0;
}
