// The benchmark page: the window size comes from the address (corvale_bench.html#640x480), and
// the picture alone fills the window, so the drawing buffer is exactly that size.
Module.arguments = [location.hash.slice(1) || '640x480'];
(function() {
  var style = document.createElement('style');
  style.textContent = '#top{display:none}';
  document.head.appendChild(style);
})();
