// @roamhq/wrtc can crash in its native teardown when a process that used audio sources ends on its own.
// Ending through process.exit from the exit event skips that teardown and keeps the exit code that the
// test runner chose.
process.on('exit', (code) => process.exit(code));
