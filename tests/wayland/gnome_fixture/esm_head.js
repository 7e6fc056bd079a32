// qv-fixture@quindarvel for GNOME Shell 45 and later, which load an extension only as
// an ES module: this head, the shared body.js, then esm_tail.js.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
