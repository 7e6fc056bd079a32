// The X11 desktop's error box: a small dialog of its own, drawn with core requests and
// the server's "fixed" font, with an OK button; it returns once OK, Enter or Escape
// is pressed or the dialog is closed.
#include "host/linux/x11/x11_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/linux/x11/dialog_text.h"

namespace quindarvel::x11 {
namespace {

// Wide enough for the first line of a report in most cases, narrow enough to stay
// well inside any screen in the "fixed" font.
constexpr std::size_t kDialogColumns = 72;

constexpr std::uint32_t kKeyReturn = 0xff0d, kKeyPadEnter = 0xff8d, kKeyEscape = 0xff1b;

}  // namespace

// Blocks until the box is dismissed: it wraps the text, sizes the window from the font's metrics,
// creates and maps it, fetches the keyboard mapping once, then redraws on exposure and tests each
// key, click and close message until one dismisses it. Each Await may raise when the server stops
// answering.
void ShowDialog(Display& d, const char* text, const char* title) {
    xcb_connection_t* c = d.connection;
    const std::vector<std::string> lines = WrapText(text, kDialogColumns);
    const xcb_font_t font = xcb_generate_id(c);
    xcb_open_font(c, font, 5, "fixed");
    Owned info(Await<xcb_query_font_reply_t>(c, xcb_query_font(c, font)));
    const int char_width = info ? std::max<int>(info->max_bounds.character_width, 1) : 6;
    const int ascent = info ? info->font_ascent : 10;
    const int line_height = info ? info->font_ascent + info->font_descent + 2 : 14;
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    // The text gets a margin of 20 on each side, and the box is at least 320 wide. For example, 3
    // lines with a widest line of 72 characters, 6 pixels each, give 472 by 3*14+90 = 132. The
    // button then sits at x (472-80)/2 = 196 and y 132-28-16 = 88.
    const int width = std::max(320, static_cast<int>(widest) * char_width + 40);
    const int height = static_cast<int>(lines.size()) * line_height + 90;
    const int button_w = 80, button_h = 28;
    const int button_x = (width - button_w) / 2, button_y = height - button_h - 16;

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {
        d.screen->white_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS |
                                   XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // The box is centred on the screen and has a 1 pixel border.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, d.root,
                      static_cast<std::int16_t>((d.screen->width_in_pixels - width) / 2),
                      static_cast<std::int16_t>((d.screen->height_in_pixels - height) / 2),
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 1,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, d.screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // The title's length in bytes, used for both the Latin-1 WM_NAME and the UTF-8 _NET_WM_NAME.
    const auto title_length = static_cast<std::uint32_t>(std::strlen(title));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        title_length, title);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, d.atoms[kNetWmName], d.atoms[kUtf8String],
                        8, title_length, title);
    // WM_CLASS holds the instance and class names, each ending in NUL: 10 + 1 + 10 + 1 = 22 bytes,
    // counting the literal's own terminator.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 22,
                        "quindarvel\0Quindarvel");
    // Listing WM_DELETE_WINDOW makes the manager send a client message when the user closes the
    // box, rather than kill the connection. The loop ends on that message.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, d.atoms[kWmProtocols], XCB_ATOM_ATOM, 32,
                        1, &d.atoms[kWmDeleteWindow]);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, d.atoms[kWindowType], XCB_ATOM_ATOM, 32,
                        1, &d.atoms[kWindowTypeDialog]);

    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t gc_values[] = {d.screen->black_pixel, d.screen->white_pixel, font};
    xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, gc_values);
    xcb_map_window(c, window);

    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode;
    // The mapping covers every keycode from min to max; a server range of 8..255 asks for 248
    // codes, which fits the 8-bit count. With no reply, key presses never end the loop.
    Owned mapping(Await<xcb_get_keyboard_mapping_reply_t>(
        c, xcb_get_keyboard_mapping(
               c, setup->min_keycode,
               static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1))));
    xcb_flush(c);

    auto draw = [&] {
        // The baseline of the first line is one ascent below a top margin of 20.
        int y = 20 + ascent;
        for (const std::string& line : lines) {
            // The request carries at most 255 bytes, so longer lines are cut there.
            xcb_image_text_8(c, static_cast<std::uint8_t>(std::min<std::size_t>(line.size(), 255)),
                             window, gc, 20, static_cast<std::int16_t>(y), line.data());
            y += line_height;
        }
        const xcb_rectangle_t button = {static_cast<std::int16_t>(button_x),
                                        static_cast<std::int16_t>(button_y), button_w, button_h};
        xcb_poly_rectangle(c, window, gc, 1, &button);
        // The two characters "OK" start one character left of the button's centre. The baseline is
        // half an ascent below its middle.
        xcb_image_text_8(c, 2, window, gc,
                         static_cast<std::int16_t>(button_x + button_w / 2 - char_width),
                         static_cast<std::int16_t>(button_y + button_h / 2 + ascent / 2), "OK");
        xcb_flush(c);
    };

    for (bool done = false; !done;) {
        xcb_generic_event_t* event = xcb_wait_for_event(c);
        if (event == nullptr) break;  // the display went away
        // Clearing the top bit lets events sent with SendEvent, as the manager's client messages
        // are, match their type.
        switch (event->response_type & 0x7f) {
            case XCB_EXPOSE:
                // Only the last exposure of a series redraws, and it redraws everything once.
                if (reinterpret_cast<xcb_expose_event_t*>(event)->count == 0) draw();
                break;
            case XCB_KEY_PRESS: {
                const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
                if (mapping && key->detail >= first) {
                    const auto* syms = xcb_get_keyboard_mapping_keysyms(mapping.reply);
                    // Only the first keysym of the pressed keycode is compared, so the unshifted
                    // key decides.
                    const std::uint32_t sym =
                        syms[(key->detail - first) * mapping->keysyms_per_keycode];
                    done = sym == kKeyReturn || sym == kKeyPadEnter || sym == kKeyEscape;
                }
                break;
            }
            case XCB_BUTTON_PRESS: {
                const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
                // Only a press inside the button's rectangle dismisses the box.
                done = press->event_x >= button_x && press->event_x < button_x + button_w &&
                       press->event_y >= button_y && press->event_y < button_y + button_h;
                break;
            }
            case XCB_CLIENT_MESSAGE: {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                done = message->type == d.atoms[kWmProtocols] &&
                       message->data.data32[0] == d.atoms[kWmDeleteWindow];
                break;
            }
            case XCB_DESTROY_NOTIFY:
                // Only the dialog's own: the run watched other windows before, and a
                // window manager makes and destroys windows of its own around a new one.
                done = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window;
                break;
            default:
                break;
        }
        // XCB allocates each event, and the caller frees it.
        std::free(event);
    }
    // These frees are flushed here rather than waited on.
    xcb_destroy_window(c, window);
    xcb_free_gc(c, gc);
    xcb_close_font(c, font);
    xcb_flush(c);
}

}  // namespace quindarvel::x11
