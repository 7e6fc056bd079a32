
// The legacy entry point: the Shell calls init() once, then enable() and disable().
// eslint-disable-next-line no-unused-vars
function init() {
    return quindarvelService(Gio, GLib, Meta);
}
