// qv-fixture@quindarvel for GNOME Shell 43 and 44, which load an extension as a legacy
// gjs module: this head, the shared fixture_body.js, then old_tail.js (see bundle.cmake).
const {Gio, GLib} = imports.gi;
