
// The legacy entry point: the shell calls init() once, then enable()/disable().
function init() {
    const fixture = new QvFixture();
    return {
        enable() {
            fixture.enable();
        },
        disable() {
            fixture.disable();
        },
    };
}
