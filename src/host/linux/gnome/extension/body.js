// What quindarvel's GNOME Shell extension does, shared by its two module forms (GNOME
// Shell 43-44 and 45 and later), which give it Gio, GLib and Meta: it exports on the
// session bus, on the Shell's own connection, the windows a run can zoom, top of the
// stacking order first, and the placement of a batch of them, answered once each shows
// its frame, is gone, or the time given is up. Nothing else: no code is evaluated and
// no window is activated or restacked.
//
// Any program on the session bus can call it, and it runs inside the user's compositor,
// so a call is weighed before it costs anything: the placement's frame count is read
// from the message before a frame is unpacked, every frame is checked before any
// window is placed, a window named twice is placed once, only a few placements may
// wait at once, every call is answered (an error too), and a program in a sandbox
// (Flatpak, Snap) is refused, as GNOME Shell refuses it its own window lists.

const QUINDARVEL_PATH = '/org/quindarvel/Windows';
const QUINDARVEL_NAME = 'org.quindarvel.Windows';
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
// longer than a run waits, placements far beyond any screen, sizes a program can draw
// (X11's 16 bits), and a few runs placing at once.
const QUINDARVEL_MAX_FRAMES = 4096;
const QUINDARVEL_MAX_WAIT_MS = 5000;
const QUINDARVEL_MAX_COORDINATE = 100000;
const QUINDARVEL_MAX_SIZE = 32767;
const QUINDARVEL_MAX_WAITING = 4;
// Callers already weighed, by unique bus name (never reused on a bus); forgotten, all
// at once, when there are this many.
const QUINDARVEL_MAX_CALLERS = 256;

const QUINDARVEL_ERROR = 'org.freedesktop.DBus.Error';

function quindarvelService(Gio, GLib, Meta) {
    // The windows a user would call windows: no menus, tooltips, docks or desktops.
    const kinds = [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG,
        Meta.WindowType.MODAL_DIALOG, Meta.WindowType.UTILITY];

    // Mutter 49 replaced get_maximized() and unmaximize(flags) with is_maximized(),
    // get_maximize_flags() and unmaximize(); each Shell is asked through what it has.
    const older = typeof Meta.Window.prototype.get_maximized === 'function';
    const maximized = older
        ? w => w.get_maximized() === Meta.MaximizeFlags.BOTH
        : w => w.is_maximized();
    const anyMaximized = older
        ? w => w.get_maximized() !== 0
        : w => w.get_maximize_flags() !== 0;
    const unmaximize = older
        ? w => w.unmaximize(Meta.MaximizeFlags.BOTH)
        : w => w.unmaximize();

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
            if (maximized(w))
                flags |= QUINDARVEL_MAXIMIZED;
            if (w.is_fullscreen())
                flags |= QUINDARVEL_FULL_SCREEN;
            if (w.is_hidden())
                flags |= QUINDARVEL_HIDDEN;
            return [w.get_id(), w.get_title() ?? '', r.x, r.y, r.width, r.height, flags];
        });
    }

    // A call's one answer: a value or a D-Bus error, whichever comes first; later ones
    // are dropped, so that no path answers twice.
    function replyTo(invocation) {
        let answered = false;
        return {
            value(value) {
                if (!answered)
                    invocation.return_value(value);
                answered = true;
            },
            error(error, message) {
                if (!answered)
                    invocation.return_dbus_error(`${QUINDARVEL_ERROR}.${error}`, message);
                answered = true;
            },
            windows() {
                this.value(new GLib.Variant('(a(tsiiiiu))', [listing()]));
            },
        };
    }

    // The frames of a Place call, each window's last, checked; a message saying what is
    // wrong with the first frame out of bounds.
    function frames(parameters) {
        const array = parameters.get_child_value(0);
        const count = array.n_children();
        if (count > QUINDARVEL_MAX_FRAMES)
            return `at most ${QUINDARVEL_MAX_FRAMES} frames, not ${count}`;
        const byId = new Map();
        for (let i = 0; i < count; i++) {
            const [id, x, y, width, height] = array.get_child_value(i).deepUnpack();
            if (Math.abs(x) > QUINDARVEL_MAX_COORDINATE || Math.abs(y) > QUINDARVEL_MAX_COORDINATE)
                return `frame ${i}: a coordinate beyond ±${QUINDARVEL_MAX_COORDINATE}`;
            if (width < 1 || height < 1 || width > QUINDARVEL_MAX_SIZE || height > QUINDARVEL_MAX_SIZE)
                return `frame ${i}: a size outside 1 to ${QUINDARVEL_MAX_SIZE}`;
            byId.delete(id);
            byId.set(id, {x, y, width, height});
        }
        return byId;
    }

    // Placements waiting for their windows: each answered once, when every window shows
    // its frame, is gone, or the time is up.
    const waits = new Set();

    function place(parameters, reply) {
        const timeout = parameters.get_child_value(1).get_uint32();
        if (timeout > QUINDARVEL_MAX_WAIT_MS) {
            reply.error('InvalidArgs', `a wait of at most ${QUINDARVEL_MAX_WAIT_MS} ms`);
            return;
        }
        if (waits.size >= QUINDARVEL_MAX_WAITING) {
            reply.error('LimitsExceeded',
                `${QUINDARVEL_MAX_WAITING} placements are waiting already`);
            return;
        }
        const asked = frames(parameters);
        if (typeof asked === 'string') {
            reply.error('InvalidArgs', asked);
            return;
        }
        const placed = [];
        for (const w of windows()) {
            const frame = asked.get(w.get_id());
            if (frame)
                placed.push({w, ...frame, done: false});
        }
        for (const p of placed) {
            // A maximized or full-screen window takes no other frame: it leaves that
            // state first, as a user would to resize it.
            if (p.w.is_fullscreen())
                p.w.unmake_fullscreen();
            if (anyMaximized(p.w))
                unmaximize(p.w);
            // As a user's own move does: the frame lands where asked, beyond the work
            // area too, with neither focus nor stacking changed.
            p.w.move_resize_frame(true, p.x, p.y, p.width, p.height);
        }

        const wait = {signals: [], timer: 0, left: 0};
        const end = () => {
            if (!waits.delete(wait))
                return;
            for (const [w, id] of wait.signals)
                w.disconnect(id);
            if (wait.timer)
                GLib.source_remove(wait.timer);
            answerOrFail(reply, () => reply.windows());
        };
        wait.end = end;
        // Whether p's window is done: gone, or showing its frame.
        const settle = (p, gone) => {
            if (p.done)
                return;
            const r = p.w.get_frame_rect();
            p.done = gone || (r.x === p.x && r.y === p.y && r.width === p.width && r.height === p.height);
            if (p.done && --wait.left === 0)
                end();
        };
        waits.add(wait);
        wait.left = placed.length + 1;
        for (const p of placed) {
            settle(p, false);
            if (p.done)
                continue;
            for (const signal of ['size-changed', 'position-changed'])
                wait.signals.push([p.w, p.w.connect(signal, () => settle(p, false))]);
            wait.signals.push([p.w, p.w.connect('unmanaged', () => settle(p, true))]);
        }
        wait.timer = GLib.timeout_add(GLib.PRIORITY_DEFAULT, Math.max(timeout, 1), () => {
            wait.timer = 0;
            end();
            return GLib.SOURCE_REMOVE;
        });
        // The one count that stood for the batch itself: with every window done, it ends
        // here.
        if (--wait.left === 0)
            end();
    }

    // Runs what answers a call; whatever it throws is the caller's answer, so no call is
    // left unanswered.
    function answerOrFail(reply, what) {
        try {
            what();
        } catch (e) {
            reply.error('Failed', `quindarvel's extension failed: ${e}`);
        }
    }

    // Whether the program on the other end of a unique bus name runs in a sandbox:
    // Flatpak gives its programs a root holding /.flatpak-info, Snap a security label and
    // a cgroup named after the snap. A caller that can't be told (gone already) is taken
    // for one.
    function sandboxed(credentials) {
        const pid = credentials['ProcessID'];
        if (typeof pid !== 'number' || !GLib.file_test(`/proc/${pid}`, GLib.FileTest.IS_DIR))
            return true;
        if (GLib.file_test(`/proc/${pid}/root/.flatpak-info`, GLib.FileTest.EXISTS))
            return true;
        const label = credentials['LinuxSecurityLabel'];
        if (label && new TextDecoder().decode(Uint8Array.from(label)).startsWith('snap.'))
            return true;
        try {
            const [, cgroup] = GLib.file_get_contents(`/proc/${pid}/cgroup`);
            return /\/snap\.[^/]*$/m.test(new TextDecoder().decode(cgroup));
        } catch (e) {
            return true;
        }
    }

    const callers = new Map();

    // Calls then(true) for a caller that may use the extension, then(false) otherwise;
    // the bus is asked once per caller.
    function weigh(connection, sender, then) {
        if (callers.has(sender)) {
            then(callers.get(sender));
            return;
        }
        connection.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
            'GetConnectionCredentials', new GLib.Variant('(s)', [sender]),
            new GLib.VariantType('(a{sv})'), Gio.DBusCallFlags.NONE, 1000, null,
            (conn, result) => {
                let allowed = false;
                try {
                    const [credentials] = conn.call_finish(result).recursiveUnpack();
                    allowed = !sandboxed(credentials);
                } catch (e) {
                    allowed = false;
                }
                if (callers.size >= QUINDARVEL_MAX_CALLERS)
                    callers.clear();
                callers.set(sender, allowed);
                then(allowed);
            });
    }

    function call(connection, sender, path, iface, method, parameters, invocation) {
        const reply = replyTo(invocation);
        weigh(connection, sender, allowed => answerOrFail(reply, () => {
            if (!allowed) {
                reply.error('AccessDenied',
                    'quindarvel\'s extension answers no program in a sandbox');
            } else if (method === 'Protocol') {
                reply.value(new GLib.Variant('(u)', [QUINDARVEL_PROTOCOL]));
            } else if (method === 'List') {
                reply.windows();
            } else if (method === 'Place') {
                place(parameters, reply);
            } else {
                reply.error('UnknownMethod', `no method ${method}`);
            }
        }));
    }

    let registration = 0;
    return {
        enable() {
            // Registered by hand, not through a wrapped object, so that the arguments
            // reach call() as the bus delivered them, not unpacked.
            const info = Gio.DBusNodeInfo.new_for_xml(QUINDARVEL_INTERFACE)
                .lookup_interface(QUINDARVEL_NAME);
            registration = Gio.DBus.session.register_object(QUINDARVEL_PATH, info, call,
                null, null);
        },
        disable() {
            for (const wait of [...waits])
                wait.end();
            if (registration)
                Gio.DBus.session.unregister_object(registration);
            registration = 0;
            callers.clear();
        },
    };
}
