// The fuzz target's model of the rules (fuzz_model.h): it decodes percentages, computes
// placements in exact rational arithmetic and words its messages on its own, so that a
// mistake in the program is not made again here. What the target feeds the program and
// how it compares the run with this prediction are in run_fuzzer.cpp.
#include "fuzz/fuzz_model.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fuzz_model {

namespace qv = quindarvel;
namespace mh = quindarvel::memory_host;

namespace {

struct IoFailure {
    std::uint32_t code;
};

std::string IoMessage(std::uint32_t code) {
    static const std::pair<std::uint32_t, const char*> kMessages[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
    };
    for (const auto& [known, message] : kMessages) {
        if (known == code) return message;
    }
    return "I/O error " + std::to_string(code);
}

// Exact rationals n / 2^k, which is all the growth ever needs: the constant nearest
// 1/100 with a 64-bit significand is S / 2^70.
using U128 = unsigned __int128;
constexpr std::uint64_t kHundredth = 0xA3D70A3D70A3D70Aull;

struct Dyadic {
    U128 n;
    int k;
};

int BitLength(U128 n) {
    int bits = 0;
    while (n != 0) {
        ++bits;
        n >>= 1;
    }
    return bits;
}

// n / 2^d rounded to the nearest integer, ties to even.
U128 RoundShift(U128 n, int d) {
    if (d <= 0) return n;
    if (d > 127) return 0;  // n < 2^127 here, so less than a half
    const U128 q = n >> d, r = n - (q << d), half = U128{1} << (d - 1);
    return r > half || (r == half && (q & 1) != 0) ? q + 1 : q;
}

// The value rounded to 64 significant bits, as an 80-bit extended value holds it.
Dyadic ToExtended(Dyadic v) {
    const int excess = BitLength(v.n) - 64;
    if (excess <= 0) return v;
    U128 q = RoundShift(v.n, excess);
    int k = v.k - excess;
    if (BitLength(q) > 64) {  // rounded up to 2^64
        q >>= 1;
        --k;
    }
    return {q, k};
}

// size × (1/100 as extended) × percentage, each product rounded to extended, then to
// an integer with ties to even; nullopt outside the signed 32-bit range.
std::optional<std::int64_t> ModelGrowth(std::int64_t size, std::int32_t percentage) {
    const bool negative = (size < 0) != (percentage < 0);
    const U128 w = size < 0 ? U128(-(size + 1)) + 1 : U128(size);
    const U128 p = percentage < 0 ? U128(-(std::int64_t{percentage})) : U128(percentage);
    const Dyadic scaled = ToExtended({w * kHundredth, 70});
    const Dyadic product = ToExtended({scaled.n * p, scaled.k});
    const U128 whole = product.k >= 0 ? RoundShift(product.n, product.k) : product.n << -product.k;
    if (whole > (negative ? U128{0x80000000u} : U128{0x7FFFFFFFu})) return std::nullopt;
    const auto magnitude = static_cast<std::int64_t>(whole);
    return negative ? -magnitude : magnitude;
}

struct ModelPlacement {
    std::int64_t x, y, cx, cy;
};

// Each edge pair moves out by half the growth, halved toward zero; nullopt when a
// growth or any result leaves the signed 32-bit range.
std::optional<ModelPlacement> ModelPlace(const qv::WindowRect& r, std::int32_t percentage) {
    const std::int64_t w = std::int64_t{r.right} - r.left, h = std::int64_t{r.bottom} - r.top;
    const auto gx = ModelGrowth(w, percentage);
    if (!gx) return std::nullopt;
    const auto gy = ModelGrowth(h, percentage);
    if (!gy) return std::nullopt;
    const ModelPlacement p{r.left - *gx / 2, r.top - *gy / 2, w + *gx, h + *gy};
    for (std::int64_t v : {p.x, p.y, p.cx, p.cy}) {
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    }
    return p;
}

// The percentage as the rules define it, decoded without the program's code: the
// digits are read whole and their value compared afterwards.
std::optional<std::int32_t> ModelPercentage(std::string text) {
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return std::nullopt;
    text = text.substr(i);
    auto all_of = [](const std::string& s, const char* set) {
        return !s.empty() && s.find_first_not_of(set) == std::string::npos;
    };
    if (text[0] == '$') {
        std::string digits = text.substr(1);
        if (!all_of(digits, "0123456789abcdefABCDEF")) return std::nullopt;
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        if (digits.size() > 8) return std::nullopt;
        const auto bits =
            digits.empty() ? 0u : static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
        return static_cast<std::int32_t>(bits);
    }
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    if (!all_of(text, "0123456789")) return std::nullopt;
    text.erase(0, std::min(text.find_first_not_of('0'), text.size()));
    if (text.size() > 10) return std::nullopt;
    const long long value = text.empty() ? 0 : std::stoll(text);
    if (value > 2147483647) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

class Model {
public:
    Model(std::string stream, bool lone_lf_ends_line, std::optional<std::uint32_t> error_at_end,
          std::uint32_t close_error, std::vector<mh::Window> windows)
        : stream_(std::move(stream)),
          lone_lf_ends_line_(lone_lf_ends_line),
          error_at_end_(error_at_end),
          close_error_(close_error),
          windows_(std::move(windows)) {}

    Prediction Predict() {
        Prediction p;
        try {
            while (!AtEnd()) {
                const std::string pattern = DataLine();
                const std::string text = DataLine();
                const std::optional<std::int32_t> percentage = ModelPercentage(text);
                if (!percentage) {
                    const std::string quoted = "'" + text + "' is not a valid integer value";
                    p.failure = ModelFailure{"EConvertError",
                                             quoted.size() > 4096
                                                 ? "Format result longer than 4096 characters"
                                                 : quoted};
                    return p;
                }
                p.calls.push_back("EnumWindows");
                mh::Window* target = Find(pattern);
                if (target == nullptr) continue;
                p.calls.push_back("GetWindowRect " + Hex(target->handle));
                const auto placement = ModelPlace(target->rect, *percentage);
                if (!placement) {
                    p.failure = ModelFailure{"EInvalidOp", "Invalid floating point operation"};
                    return p;
                }
                p.calls.push_back(
                    "SetWindowPos " + Hex(target->handle) + " 0x0 " + std::to_string(placement->x) +
                    " " + std::to_string(placement->y) + " " + std::to_string(placement->cx) + " " +
                    std::to_string(placement->cy) + " 0x414");
                // The host takes a negative size as 0 and keeps right and bottom in 32
                // bits, wrapping as they do.
                target->rect = {static_cast<std::int32_t>(placement->x),
                                static_cast<std::int32_t>(placement->y),
                                static_cast<std::int32_t>(static_cast<std::uint32_t>(
                                    placement->x + std::max<std::int64_t>(placement->cx, 0))),
                                static_cast<std::int32_t>(static_cast<std::uint32_t>(
                                    placement->y + std::max<std::int64_t>(placement->cy, 0)))};
            }
        } catch (const IoFailure& io) {
            p.failure = ModelFailure{"EInOutError", IoMessage(io.code)};
            return p;
        }
        p.calls.push_back("CloseHandle");
        if (close_error_ != 0) {
            p.failure = ModelFailure{"EInOutError", IoMessage(close_error_)};
        }
        return p;
    }

private:
    static constexpr int kEnd = -1;

    // The byte at p, kEnd at the end of data; past the delivered bytes the stream
    // either ends or fails.
    int At(std::size_t p) const {
        if (p < stream_.size()) {
            const auto c = static_cast<unsigned char>(stream_[p]);
            return c == 0x1A ? kEnd : c;
        }
        if (error_at_end_) throw IoFailure{*error_at_end_};
        return kEnd;
    }
    bool AtEnd() const { return At(pos_) == kEnd; }

    bool EndsLine(int c) const { return c == '\r' || (lone_lf_ends_line_ && c == '\n'); }

    std::string Line() {
        std::string line;
        for (int c = At(pos_); c != kEnd && !EndsLine(c); c = At(++pos_)) {
            line.push_back(static_cast<char>(c));
        }
        if (At(pos_) == '\n') {
            ++pos_;
        } else if (At(pos_) == '\r' && At(++pos_) == '\n') {
            ++pos_;
        }
        return line;
    }

    std::string DataLine() {
        std::string line = Line();
        while (!line.empty() && line[0] == '/' && !AtEnd()) line = Line();
        return line;
    }

    mh::Window* Find(const std::string& pattern) {
        mh::Window* found = nullptr;
        const std::string needle = Upper(pattern);
        for (mh::Window& w : windows_) {
            const std::int32_t length =
                w.reported_length.value_or(static_cast<std::int32_t>(w.title.size()));
            if (length <= 0 || length == INT32_MAX) continue;
            std::string title = w.title.substr(0, static_cast<std::size_t>(length));
            if (w.copy_limit && title.size() > *w.copy_limit) title.resize(*w.copy_limit);
            title.resize(static_cast<std::size_t>(length), '\0');
            if (!needle.empty() && Upper(title).find(needle) != std::string::npos) found = &w;
        }
        return found;
    }

    std::string stream_;
    bool lone_lf_ends_line_;
    std::optional<std::uint32_t> error_at_end_;
    std::uint32_t close_error_;
    std::vector<mh::Window> windows_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string Hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(v));
    return text;
}

Prediction Predict(std::string stream, bool lone_lf_ends_line,
                   std::optional<std::uint32_t> error_at_end, std::uint32_t close_error,
                   std::vector<mh::Window> windows) {
    return Model(std::move(stream), lone_lf_ends_line, error_at_end, close_error,
                 std::move(windows))
        .Predict();
}

}  // namespace fuzz_model
