// quindarvel's GNOME Shell extension for GNOME Shell 45 and later, which load only ES
// modules: this head, the shared body.js, then esm_tail.js.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

