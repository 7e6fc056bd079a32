// The check program's entry point on Windows, a console program. Titles come in the
// ANSI code page and are converted to UTF-8 for the report; the report goes to the
// console as UTF-16 (so that any title shows as it is), or as UTF-8 bytes when the
// output is a file or a pipe. Started on a console of its own (double-clicked), it
// waits for Enter, so that the report can be read before the window closes.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "check/check_main.h"

namespace {

std::wstring Wide(std::string_view text, UINT code_page) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string AnsiToUtf8(std::string_view text) {
    const std::wstring wide = Wide(text, CP_ACP);
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

void Write(HANDLE out, const std::string& utf8) {
    DWORD mode = 0, written = 0;
    if (::GetConsoleMode(out, &mode)) {
        const std::wstring wide = Wide(utf8, CP_UTF8);
        ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        ::WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const quindarvel::check::Output output = quindarvel::check::RunCheck(
        arguments, AnsiToUtf8, quindarvel::check::TitleEncoding::kCodePage);
    Write(::GetStdHandle(output.to_stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), output.text);
    DWORD processes[2];
    if (::GetConsoleProcessList(processes, 2) == 1) {
        const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
        Write(::GetStdHandle(STD_OUTPUT_HANDLE), "\nPress Enter to close this window.");
        char line[16];
        DWORD read = 0;
        ::ReadConsoleA(in, line, sizeof line, &read, nullptr);
    }
    return output.status;
}
