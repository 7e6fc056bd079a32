// Breaking the error dialog's text into lines.
#include "host/linux/x11/dialog_text.h"

#include <algorithm>

namespace quindarvel {

std::vector<std::string> WrapText(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view paragraph = text.substr(start, end - start);
        do {
            std::size_t cut = paragraph.size();
            bool at_blank = false;
            if (cut > width) {
                // The last blank that lets the line fit; a word longer than the line
                // is cut where the line ends.
                const std::size_t blank = paragraph.rfind(' ', width);
                at_blank = blank != std::string_view::npos && blank > 0;
                cut = at_blank ? blank : width;
            }
            lines.emplace_back(paragraph.substr(0, cut));
            paragraph.remove_prefix(cut + (at_blank ? 1 : 0));
        } while (!paragraph.empty());
        if (end == text.size()) return lines;
        start = end + 1;
    }
}

}  // namespace quindarvel
