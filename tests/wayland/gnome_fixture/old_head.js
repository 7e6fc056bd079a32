// qv-fixture@quindarvel for GNOME Shell 43 and 44, which load an extension as a legacy
// gjs module: this head, the shared body.js, then old_tail.js.
const {Gio, GLib} = imports.gi;
