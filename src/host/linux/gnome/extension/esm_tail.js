
export default class QuindarvelExtension extends Extension {
    enable() {
        this._service = quindarvelService(Gio, GLib, Meta);
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}
