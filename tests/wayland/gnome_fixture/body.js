// The body of the test-only GNOME Shell extension qv-fixture@quindarvel, shared by both
// module forms (old_head/old_tail for Shell 43-44, esm_head/esm_tail for 45 and later,
// joined by cmake/pack_shell_extension.cmake). It lets the Wayland tests' fixture read
// and place windows through GNOME Shell itself, independently of quindarvel: on the
// shell's own session bus connection it answers a dump of the windows, places one by
// title exactly, and activates one. Nothing else: no method takes code, and each argument is checked.
// It expects Gio and GLib in scope, and the shell's `global`.

const QV_FIXTURE_XML = `<node>
  <interface name="org.quindarvel.Fixture">
    <method name="Dump">
      <arg type="a(siiii)" direction="out" name="windows"/>
      <arg type="s" direction="out" name="focus"/>
    </method>
    <method name="Place">
      <arg type="s" direction="in" name="title"/>
      <arg type="i" direction="in" name="x"/>
      <arg type="i" direction="in" name="y"/>
      <arg type="i" direction="in" name="width"/>
      <arg type="i" direction="in" name="height"/>
      <arg type="b" direction="out" name="landed"/>
    </method>
    <method name="Activate">
      <arg type="s" direction="in" name="title"/>
    </method>
  </interface>
</node>`;

const QV_FIXTURE_PATH = '/org/quindarvel/Fixture';
const QV_FIXTURE_ERROR = 'org.quindarvel.Fixture.Error';
// A placement that has not landed by then is answered anyway, with false, so that a
// window the client holds to other sizes cannot stall the fixture.
const QV_PLACE_TIMEOUT_MS = 2000;
// Beyond any screen the tests use; keeps a wild argument from reaching mutter.
const QV_MAX_COORDINATE = 100000;

function qvFixtureError(kind, message) {
    const error = new Error(message);
    error.name = `${QV_FIXTURE_ERROR}.${kind}`;
    return error;
}

// The windows users see, bottom first as mutter stacks them; override-redirect ones
// (menus, tooltips) are not windows of their own to the tests.
function qvFixtureWindows() {
    const windows = global.get_window_actors()
        .map(actor => actor.meta_window)
        .filter(win => win && !win.is_override_redirect());
    return global.display.sort_windows_by_stacking(windows);
}

function qvFixtureCheckTitle(title) {
    if (typeof title !== 'string' || title.length === 0)
        throw qvFixtureError('BadArgument', 'a window title must not be empty');
}

// The top-most window with exactly this title: the tests give each window its own.
function qvFixtureFind(title) {
    const windows = qvFixtureWindows().reverse();
    const win = windows.find(w => w.get_title() === title);
    if (!win)
        throw qvFixtureError('NoWindow', `no window is titled ${JSON.stringify(title)}`);
    return win;
}

class QvFixture {
    constructor() {
        this._exported = null;
        // Placements still waiting for their window, each answered on disable.
        this._pending = new Set();
    }

    enable() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(QV_FIXTURE_XML, this);
        this._exported.export(Gio.DBus.session, QV_FIXTURE_PATH);
    }

    disable() {
        for (const finish of [...this._pending])
            finish();
        this._exported.unexport();
        this._exported = null;
    }

    // Top to bottom, each window's title and frame (what users see of it, without the
    // client's shadow), and the focused window's title ('' for none).
    Dump() {
        const list = qvFixtureWindows().reverse().map(win => {
            const r = win.get_frame_rect();
            return [win.get_title() ?? '', r.x, r.y, r.width, r.height];
        });
        const focus = global.display.focus_window;
        return [list, focus ? focus.get_title() ?? '' : ''];
    }

    // As a user's move and resize (user_op true): mutter then places the frame exactly,
    // without clamping it to the work area, and neither focuses nor raises the window.
    // The size lands only when the client commits it, so the answer waits for that.
    PlaceAsync(params, invocation) {
        let win;
        const [title, x, y, width, height] = params;
        try {
            qvFixtureCheckTitle(title);
            for (const v of [x, y, width, height]) {
                if (!Number.isInteger(v) || Math.abs(v) > QV_MAX_COORDINATE)
                    throw qvFixtureError('BadArgument', `${v} is out of range`);
            }
            if (width <= 0 || height <= 0)
                throw qvFixtureError('BadArgument', 'a window needs a width and a height');
            win = qvFixtureFind(title);
        } catch (e) {
            invocation.return_dbus_error(e.name, e.message);
            return;
        }
        const landed = () => {
            const r = win.get_frame_rect();
            return r.x === x && r.y === y && r.width === width && r.height === height;
        };
        const signals = [];
        let timeout = 0;
        const finish = (answer = false) => {
            if (!this._pending.delete(finish))
                return;
            signals.forEach(id => win.disconnect(id));
            if (timeout)
                GLib.source_remove(timeout);
            invocation.return_value(new GLib.Variant('(b)', [answer]));
        };
        this._pending.add(finish);
        const check = () => {
            if (landed())
                finish(true);
        };
        signals.push(win.connect('size-changed', check));
        signals.push(win.connect('position-changed', check));
        signals.push(win.connect('unmanaged', () => finish(false)));
        timeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, QV_PLACE_TIMEOUT_MS, () => {
            timeout = 0;
            finish(landed());
            return GLib.SOURCE_REMOVE;
        });
        win.move_resize_frame(true, x, y, width, height);
        check();
    }

    // Raises the window and gives it the focus, as a pager would; a minimized one is
    // shown again.
    Activate(title) {
        qvFixtureCheckTitle(title);
        qvFixtureFind(title).activate(global.display.get_current_time_roundtrip());
    }
}
