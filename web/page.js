// The page around the program: it lays the program's files into its in-memory file system before
// it starts, shows what went wrong should it stop, and offers fullscreen (F11 or the button).
"use strict";

var Module = (function () {
  var statusEl = document.getElementById("status");
  var canvas = document.getElementById("canvas");
  var errors = [];

  function decode(b64) {
    var text = atob(b64);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function writeTree(root, files) {
    Object.keys(files).forEach(function (name) {
      var path = root + "/" + name;
      var dirs = path.split("/").slice(1, -1);
      var at = "";
      dirs.forEach(function (d) {
        at += "/" + d;
        try { FS.mkdir(at); } catch (e) { /* already there */ }
      });
      FS.writeFile(path, decode(files[name]));
    });
  }

  // The working folder: the title logo, "data" with the rosters and "output" for the charts.
  var HOME = "/classroom";

  function layFiles() {
    var holder = document.getElementById("corvale-files");
    var files = JSON.parse(holder.textContent);
    holder.remove();  // the decoded copies are all the program needs
    writeTree("/assets", files.assets);
    writeTree(HOME, files.home);
    try { FS.mkdir(HOME + "/data"); } catch (e) { /* already there */ }
    try { FS.mkdir(HOME + "/output"); } catch (e) { /* already there */ }
    FS.chdir(HOME);
  }

  return {
    canvas: canvas,
    corvaleHome: HOME,
    // The file system takes files once the memory exists (preRun, not preInit); the storage takes
    // data/ and output/ over later, just before main().
    preRun: [layFiles],
    onRuntimeInitialized: function () { statusEl.textContent = ""; },
    print: function (text) { console.log(text); },
    printErr: function (text) {
      console.error(text);
      errors.push(text);
      if (errors.length > 20) errors.shift();
    },
    // The program stopped (a file it cannot go on without, a browser without WebGL 2): say so
    // on the page instead of leaving a black picture.
    quit: function (status, toThrow) {
      if (status !== 0) statusEl.textContent = "corvale が停止しました。\n" + errors.join("\n");
      throw toThrow;
    },
    onAbort: function (what) {
      statusEl.textContent = "corvale が停止しました。\n" + errors.concat([String(what)]).join("\n");
    },
  };
})();

// Fullscreen shows only the picture: the bar stays out of the projection.
(function () {
  var stage = document.getElementById("stage");
  var button = document.getElementById("fullscreen");

  function isFullscreen() {
    return !!(document.fullscreenElement || document.webkitFullscreenElement);
  }

  function toggleFullscreen() {
    if (isFullscreen()) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else {
      var request = stage.requestFullscreen || stage.webkitRequestFullscreen;
      if (request) {
        var pending = request.call(stage);
        if (pending && pending.catch) pending.catch(function () { /* refused: stay as we are */ });
      }
    }
  }

  button.addEventListener("click", function () {
    toggleFullscreen();
    button.blur();  // Enter and Space belong to the program, not to this button
  });
  window.addEventListener("keydown", function (e) {
    if (e.code === "F11") {
      e.preventDefault();
      toggleFullscreen();
    }
  }, true);
})();

// Undo and redo of the teacher's trades on the finished chart, for a tablet without a keyboard:
// the same as Ctrl+Z and Ctrl+Y. Elsewhere they do nothing, as those keys do.
(function () {
  [["undo", "_corvale_undo"], ["redo", "_corvale_redo"]].forEach(function (pair) {
    var button = document.getElementById(pair[0]);
    button.addEventListener("click", function () {
      if (typeof Module[pair[1]] === "function") Module[pair[1]]();
      button.blur();  // Enter and Space belong to the program, not to this button
    });
  });
})();

// Where a logical point (640 x 480 picture) lies in the page, in CSS pixels: the program's own
// letterbox. Used by the page's tests to click and probe the picture.
window.corvale = {
  logicalToClient: function (x, y) {
    var r = Module.canvas.getBoundingClientRect();
    return {
      x: r.left + Module._corvale_logical_to_css_x(x),
      y: r.top + Module._corvale_logical_to_css_y(y),
    };
  },
};
