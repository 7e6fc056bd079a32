
export default class QvFixtureExtension extends Extension {
    enable() {
        this._fixture = new QvFixture();
        this._fixture.enable();
    }

    disable() {
        this._fixture.disable();
        this._fixture = null;
    }
}
