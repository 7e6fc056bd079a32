// What quindarvel's GNOME Shell extension does, shared by its two module forms (GNOME
// Shell 43-44 and 45 and later), which give it Gio, GLib and Meta: it exports on the
// session bus, on the Shell's own connection, the windows a run can zoom, top of the
// stacking order first, and the placement of a batch of them, answered once each shows
// its frame or the time given is up. Nothing else: no code is evaluated, every
// argument is checked, and no window is activated or restacked.

const QUINDARVEL_PATH = '/org/quindarvel/Windows';
// Raised whenever what the bus interface means changes; quindarvel asks for its own.
const QUINDARVEL_PROTOCOL = 1;
const QUINDARVEL_INTERFACE = `<node>
  <interface name="org.quindarvel.Windows">
    <method name="Protocol">
      <arg name="protocol" type="u" direction="out"/>
    </method>
    <method name="List">
      <arg name="windows" type="a(tsiiiiu)" direction="out"/>
    </method>
    <method name="Place">
      <arg name="frames" type="a(tiiii)" direction="in"/>
      <arg name="timeout_ms" type="u" direction="in"/>
      <arg name="windows" type="a(tsiiiiu)" direction="out"/>
    </method>
  </interface>
</node>`;
// A window's flags in a listing.
const QUINDARVEL_MINIMIZED = 1;
const QUINDARVEL_MAXIMIZED = 2;
const QUINDARVEL_FULL_SCREEN = 4;
const QUINDARVEL_HIDDEN = 8;
// Bounds on what a caller may ask: more frames than any desktop has windows, a wait
// longer than a run waits.
const QUINDARVEL_MAX_FRAMES = 4096;
const QUINDARVEL_MAX_WAIT_MS = 5000;

function quindarvelService(Gio, GLib, Meta) {
    // The windows a user would call windows: no menus, tooltips, docks or desktops.
    const kinds = [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG,
        Meta.WindowType.MODAL_DIALOG, Meta.WindowType.UTILITY];

    function windows() {
        const list = global.get_window_actors()
            .map(actor => actor.meta_window)
            .filter(w => w && !w.is_override_redirect() && kinds.includes(w.get_window_type()));
        return global.display.sort_windows_by_stacking(list).reverse();
    }

    function listing() {
        return windows().map(w => {
            const r = w.get_frame_rect();
            let flags = 0;
            if (w.minimized)
                flags |= QUINDARVEL_MINIMIZED;
            if (w.get_maximized() === Meta.MaximizeFlags.BOTH)
                flags |= QUINDARVEL_MAXIMIZED;
            if (w.is_fullscreen())
                flags |= QUINDARVEL_FULL_SCREEN;
            if (w.is_hidden())
                flags |= QUINDARVEL_HIDDEN;
            return [w.get_id(), w.get_title() ?? '', r.x, r.y, r.width, r.height, flags];
        });
    }

    function answer(invocation) {
        invocation.return_value(new GLib.Variant('(a(tsiiiiu))', [listing()]));
    }

    // Placements waiting for their windows: each answered once, when every window shows
    // its frame, is gone, or the time is up.
    const waits = new Set();

    function place(params, invocation) {
        const [frames, timeout] = params;
        if (!Array.isArray(frames) || frames.length > QUINDARVEL_MAX_FRAMES ||
            typeof timeout !== 'number' || timeout > QUINDARVEL_MAX_WAIT_MS) {
            invocation.return_error_literal(Gio.DBusError, Gio.DBusError.INVALID_ARGS,
                `at most ${QUINDARVEL_MAX_FRAMES} frames and ${QUINDARVEL_MAX_WAIT_MS} ms`);
            return;
        }
        const byId = new Map(windows().map(w => [w.get_id(), w]));
        const placed = [];
        for (const [id, x, y, width, height] of frames) {
            const w = byId.get(id);
            if (!w || width < 1 || height < 1)
                continue;
            // A maximized or full-screen window takes no other frame: it leaves that
            // state first, as a user would to resize it.
            if (w.is_fullscreen())
                w.unmake_fullscreen();
            if (w.get_maximized())
                w.unmaximize(Meta.MaximizeFlags.BOTH);
            // As a user's own move does: the frame lands where asked, beyond the work
            // area too, with neither focus nor stacking changed.
            w.move_resize_frame(true, x, y, width, height);
            placed.push({w, x, y, width, height});
        }
        const wait = {invocation, signals: [], timer: 0};
        const shown = () => {
            const present = new Set(windows());
            return placed.every(p => {
                if (!present.has(p.w))
                    return true;
                const r = p.w.get_frame_rect();
                return r.x === p.x && r.y === p.y && r.width === p.width && r.height === p.height;
            });
        };
        const end = () => {
            if (!waits.delete(wait))
                return;
            for (const [w, id] of wait.signals)
                w.disconnect(id);
            if (wait.timer)
                GLib.source_remove(wait.timer);
            answer(invocation);
        };
        waits.add(wait);
        wait.end = end;
        if (shown()) {
            end();
            return;
        }
        for (const p of placed) {
            for (const signal of ['size-changed', 'position-changed', 'unmanaged'])
                wait.signals.push([p.w, p.w.connect(signal, () => shown() && end())]);
        }
        wait.timer = GLib.timeout_add(GLib.PRIORITY_DEFAULT, Math.max(timeout, 1), () => {
            wait.timer = 0;
            end();
            return GLib.SOURCE_REMOVE;
        });
    }

    let exported = null;
    return {
        enable() {
            exported = Gio.DBusExportedObject.wrapJSObject(QUINDARVEL_INTERFACE, {
                Protocol: () => QUINDARVEL_PROTOCOL,
                List: () => listing(),
                PlaceAsync: place,
            });
            exported.export(Gio.DBus.session, QUINDARVEL_PATH);
        },
        disable() {
            for (const wait of [...waits])
                wait.end();
            exported?.unexport();
            exported = null;
        },
    };
}
