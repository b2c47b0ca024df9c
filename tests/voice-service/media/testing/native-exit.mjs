// @roamhq/wrtc can crash in its native teardown when a process that used audio sources ends on its own.
// A clean end goes through process.exit from the exit event, which skips that teardown; a failing end is
// left alone so that its error report is not cut short.
process.on('exit', (code) => {
  if (code === 0) process.exit(0);
});
