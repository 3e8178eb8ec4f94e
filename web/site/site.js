// The installed site's part of the page: it registers the service worker that keeps the site for
// use with no network, and brings in a new version of the site once it is fully kept: at once,
// by one reload, while the page is untouched; otherwise the next time the site is opened, so a
// lottery in progress is never reloaded under the teacher.
var corvaleSite = (function () {
  "use strict";
  var site = { version: "@VERSION@" };
  if (!("serviceWorker" in navigator) || !/^https?:$/.test(location.protocol)) return site;

  var touched = false;
  ["keydown", "pointerdown", "mousedown", "touchstart", "drop"].forEach(function (type) {
    addEventListener(type, function () { touched = true; }, true);
  });

  var sw = navigator.serviceWorker;
  var hadController = !!sw.controller;
  var reloading = false;
  sw.addEventListener("controllerchange", function () {
    // The first visit's worker takes the page it was installed from: the same files, no reload.
    if (!hadController) {
      hadController = true;
      return;
    }
    if (reloading) return;
    reloading = true;
    location.reload();
  });

  function offer(worker) {
    if (!touched && sw.controller) worker.postMessage("corvale: take over");
  }

  function register() {
    sw.register("sw.js").then(function (reg) {
      function follow(worker) {
        if (!worker) return;
        worker.addEventListener("statechange", function () {
          if (worker.state === "installed") offer(worker);
        });
      }
      if (reg.waiting) offer(reg.waiting);
      follow(reg.installing);
      reg.addEventListener("updatefound", function () { follow(reg.installing); });
    }).catch(function (e) {
      // Without the worker the site still runs; it only needs the network the next time.
      console.warn("corvale: the service worker was not registered: " + e);
    });
  }

  if (document.readyState === "complete") register();
  else addEventListener("load", register);
  return site;
})();
