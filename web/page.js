"use strict";

// What the page says where the picture would be when it cannot run, or runs with less than it
// needs: what is missing and what to do, in words a teacher can act on, the technical line small
// below. Plain old JavaScript, so that even a browser too old for the program can show it.
var corvaleNotice = (function () {
  var statusEl = document.getElementById("status");
  var stopped = false;

  function show(message, technical, note) {
    statusEl.textContent = "";
    statusEl.className = note ? "note" : "";
    var main = document.createElement("div");
    main.textContent = message;
    statusEl.appendChild(main);
    if (technical) {
      var small = document.createElement("div");
      small.className = "technical";
      small.textContent = technical;
      statusEl.appendChild(small);
    }
  }

  // The program cannot run: the message stays, whatever fails after it.
  function stop(message, technical) {
    if (stopped) return;
    stopped = true;
    show(message, technical, false);
  }

  function webgl2Problem() {
    if (typeof WebGL2RenderingContext === "undefined") return "WebGL2RenderingContext is not defined";
    try {
      var gl = document.createElement("canvas").getContext("webgl2");
      if (!gl) return 'canvas.getContext("webgl2") returned null';
      var lose = gl.getExtension("WEBGL_lose_context");
      if (lose) lose.loseContext();  // a context of its own for the test only: give it back
    } catch (e) {
      return 'canvas.getContext("webgl2") failed: ' + e;
    }
    return "";
  }

  function storageProblem() {
    try {
      var s = window.localStorage;
      if (!s) return "localStorage is not available";
      s.setItem("corvale:probe", "1");
      s.removeItem("corvale:probe");
      return "";
    } catch (e) {
      return "localStorage: " + e;
    }
  }

  function downloadProblem() {
    if (typeof Blob === "undefined" || !window.URL || typeof URL.createObjectURL !== "function") {
      return "Blob URLs are not available";
    }
    if (!("download" in document.createElement("a"))) return "<a download> is not supported";
    return "";
  }

  var TEXTS = {
    old: "このブラウザは古いため corvale を動かせません。Chrome・Edge・Safari の新しい版で開いてください。",
    webgl: "このブラウザでは WebGL 2 が使えません。Chrome・Edge・Safari の新しい版で開くか、ハードウェアアクセラレーションを有効にしてください。",
    stopped: "corvale が停止しました。ページを読み込み直してください。",
    storage: "このブラウザには名簿も座席表も残せません。名簿はこのページを閉じるまで使えます。残すには、ブラウザの設定でこのサイトの Cookie とサイトデータを許可してください。",
    downloads: "このブラウザでは座席表をダウンロードできません。座席表はバーの「印刷」から印刷するか、PDF に保存してください。",
  };

  // A browser without what the program's script needs would fail inside it with a line only an
  // engineer reads; it is told here, before the script runs.
  function checkBefore() {
    if (typeof WebAssembly !== "object" || typeof Promise === "undefined" || typeof Uint8Array === "undefined" ||
        typeof TextDecoder === "undefined") {
      stop(TEXTS.old, "WebAssembly, Promise or TextDecoder is missing: " + navigator.userAgent);
      return false;
    }
    // The program's script itself may not parse in an old browser.
    window.addEventListener("error", function (e) {
      if (e.error instanceof SyntaxError) stop(TEXTS.old, String(e.error) + ": " + navigator.userAgent);
    });
    var gl = typeof WebGL2RenderingContext === "undefined" ? "WebGL2RenderingContext is not defined" : "";
    if (gl) {
      stop(TEXTS.webgl, gl);
      return false;
    }
    return true;
  }

  // The program runs, without a way to keep or hand over its files: said below the picture until
  // the first key or touch, never in the way of one.
  function checkRunning() {
    var lines = [];
    var technical = [];
    var storage = storageProblem();
    if (storage) {
      lines.push(TEXTS.storage);
      technical.push(storage);
    }
    var downloads = downloadProblem();
    if (downloads) {
      lines.push(TEXTS.downloads);
      technical.push(downloads);
    }
    if (!lines.length || stopped) return;
    show(lines.join("\n"), technical.join("; "), true);
    var clear = function () {
      if (!stopped) {
        statusEl.textContent = "";
        statusEl.className = "";
      }
      ["keydown", "pointerdown", "touchstart"].forEach(function (t) { window.removeEventListener(t, clear, true); });
    };
    ["keydown", "pointerdown", "touchstart"].forEach(function (t) { window.addEventListener(t, clear, true); });
  }

  // The program stopped: WebGL 2 missing is the likely cause, and the one the teacher can act on.
  function stopped_(errors) {
    var gl = webgl2Problem();
    if (gl) stop(TEXTS.webgl, [gl].concat(errors).join("\n"));
    else stop(TEXTS.stopped, errors.join("\n"));
  }

  return {
    texts: TEXTS,
    checkBefore: checkBefore,
    checkRunning: checkRunning,
    programStopped: stopped_,
    isStopped: function () { return stopped; },
  };
})();

// The page around the program: it lays the program's files into its in-memory file system before
// it starts, shows what went wrong should it stop, and offers fullscreen (F11 or the button).
var Module = (function () {
  var statusEl = document.getElementById("status");
  var canvas = document.getElementById("canvas");
  var errors = [];

  function decode(b64) {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(b64);  // the browser's own, many times faster
    var text = atob(b64);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function writeFile(path, bytes) {
    var dirs = path.split("/").slice(1, -1);
    var at = "";
    dirs.forEach(function (d) {
      at += "/" + d;
      try { FS.mkdir(at); } catch (e) { /* already there */ }
    });
    FS.writeFile(path, bytes, { canOwn: true });  // the page keeps no copy: no second one is made
  }

  function writeTree(root, files) {
    Object.keys(files).forEach(function (name) { writeFile(root + "/" + name, decode(files[name])); });
  }

  // The working folder: the title logo and the example rosters. The program names its folders
  // for rosters and charts itself when it starts, and the storage makes them (storage.js).
  var HOME = "/classroom";

  function makeHome() {
    try { FS.mkdir(HOME); } catch (e) { /* already there */ }
    FS.chdir(HOME);
  }

  var runnable = corvaleNotice.checkBefore();

  // The program's WebAssembly is compiled from here on, on the browser's own threads, while the
  // page goes on reading the program's script and its files. The single file holds it in base64;
  // the installed site keeps it beside the page (data-fetch), where the browser compiles it as
  // it streams in and may keep the compiled code for the next visit.
  var compiled = null;
  var wasmHolder = document.getElementById("corvale-wasm");
  if (runnable && wasmHolder) {
    var wasmUrl = wasmHolder.getAttribute("data-fetch");
    if (wasmUrl) {
      var wasmResponse = fetch(wasmUrl).then(function (r) {
        if (!r.ok) throw new Error(wasmUrl + ": HTTP " + r.status);
        return r;
      });
      compiled = wasmResponse.then(function (r) {
        // Streaming needs the server to call it application/wasm; a host that does not is
        // read whole instead.
        if (WebAssembly.compileStreaming && /^application\/wasm\b/.test(r.headers.get("Content-Type") || "")) {
          return WebAssembly.compileStreaming(r);
        }
        return r.arrayBuffer().then(function (buf) { return WebAssembly.compile(buf); });
      });
    } else {
      var wasmBytes = decode(wasmHolder.textContent);
      wasmHolder.remove();
      compiled = WebAssembly.compile(wasmBytes);
    }
  }

  // The WebGL 2 context is made while the program's WebAssembly compiles (the page has read the
  // program's script by then and would only wait), at the canvas's full size: its making waits
  // on the browser's GPU process for a good part of the time to the first picture. The program
  // asks for it later with the same attributes (window.cpp) and gets this one.
  function makeContext() {
    try {
      var box = canvas.getBoundingClientRect();
      if (box.width >= 1 && box.height >= 1) {
        canvas.width = Math.round(box.width * devicePixelRatio);
        canvas.height = Math.round(box.height * devicePixelRatio);
      }
      canvas.getContext("webgl2", {
        alpha: false, depth: false, stencil: true, antialias: false, premultipliedAlpha: true,
        preserveDrawingBuffer: false,
      });
    } catch (e) {
      // no context: the program finds out for itself and says so
    }
  }

  function instantiateWasm(imports, receiveInstance) {
    if (!compiled) return {};  // a browser the program cannot run in: it is not started
    makeContext();
    compiled.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) {
        receiveInstance(instance, module);
      });
    }).catch(function (e) {
      corvaleNotice.programStopped(errors.concat([String(e)]));
    });
    return {};  // the exports come with receiveInstance
  }

  // The installed site keeps the files beside the page (data-fetch names their folder) and the
  // page reads them as they are, instead of from base64 inside itself: fetched from here on, so
  // they arrive while the program's script is still being read and compiled. In the single file
  // they come after the program's script, read while the program compiles.
  var holder = document.getElementById("corvale-files");
  var fetchBase = holder && holder.getAttribute("data-fetch");
  var fetched = null;
  if (runnable && fetchBase) {
    var lists = JSON.parse(holder.textContent);
    var wanted = [];
    ["assets", "home"].forEach(function (tree) {
      lists[tree].forEach(function (name) { wanted.push([tree === "assets" ? "/assets" : HOME, tree, name]); });
    });
    fetched = Promise.all(wanted.map(function (w) {
      var url = fetchBase + w[1] + "/" + w[2].split("/").map(encodeURIComponent).join("/");
      return fetch(url).then(function (r) {
        if (!r.ok) throw new Error(url + ": HTTP " + r.status);
        return r.arrayBuffer();
      }).then(function (buf) { return [w[0] + "/" + w[2], new Uint8Array(buf)]; });
    }));
  }

  function layFiles() {
    if (fetched) {
      // The program waits for them: its start is held until the files are in.
      addRunDependency("corvale-files");
      fetched.then(function (all) {
        all.forEach(function (f) { writeFile(f[0], f[1]); });
        makeHome();
        removeRunDependency("corvale-files");
      }, function (e) {
        corvaleNotice.programStopped([String(e)]);
      });
      return;
    }
    if (!filesRead) {
      // The program compiled before the page was read as far as its files.
      addRunDependency("corvale-files");
      filesAwaited = true;
      return;
    }
    layInlined();
  }

  function layInlined() {
    var element = document.getElementById("corvale-files");
    var files = JSON.parse(element.textContent);
    element.remove();  // the decoded copies are all the program needs
    writeTree("/assets", files.assets);
    writeTree(HOME, files.home);
    makeHome();
    filesLaid = true;
    layLater();
  }

  // A script right after the single file's files calls this as soon as they are read, so that
  // the program starts without waiting for what follows them.
  var filesRead = false, filesAwaited = false, filesLaid = false;
  window.corvaleFilesRead = function () {
    filesRead = true;
    if (!filesAwaited) return;
    filesAwaited = false;
    layInlined();
    removeRunDependency("corvale-files");
  };

  // What follows the files is what the first picture does not need (the fallback font): laid
  // once it is read and the rest is in, while the title shows. The program asks for it when it
  // first draws a character that only the fallback has.
  function layLater() {
    if (!filesLaid) return;
    var late = document.querySelectorAll("script.corvale-later");
    for (var i = 0; i < late.length; i++) {
      writeFile("/assets/" + late[i].getAttribute("data-asset"), decode(late[i].textContent));
      late[i].remove();
    }
  }
  document.addEventListener("DOMContentLoaded", layLater);

  return {
    canvas: canvas,
    corvaleHome: HOME,
    // The file system takes files once the memory exists (preRun, not preInit); the storage takes
    // the rosters' and the charts' folders over later, when the program opens them.
    preRun: [layFiles],
    instantiateWasm: instantiateWasm,
    // Without what it needs the program is not started at all: the page's words stay.
    noInitialRun: !runnable,
    onRuntimeInitialized: function () {
      if (!runnable) return;
      statusEl.textContent = "";
      corvaleNotice.checkRunning();
    },
    print: function (text) { console.log(text); },
    printErr: function (text) {
      console.error(text);
      errors.push(text);
      if (errors.length > 20) errors.shift();
    },
    // The program stopped (a file it cannot go on without, a browser without WebGL 2): say so
    // on the page instead of leaving a black picture.
    quit: function (status, toThrow) {
      if (status !== 0) corvaleNotice.programStopped(errors);
      throw toThrow;
    },
    onAbort: function (what) {
      corvaleNotice.programStopped(errors.concat([String(what)]));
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
