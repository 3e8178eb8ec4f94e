// The printable chart in the browser. The program hands over the pages of the chart it saved last
// (an HTML page of SVG sheets) and the fonts they use; the bar's 印刷 button opens them in a new
// window with the fonts loaded and asks the browser to print it, where the teacher can also save
// it as a PDF.
var corvalePrint = (function() {
  'use strict';
  var fonts = [];       // {family, bytes}
  var document_ = '';  // the pages of the last saved chart
  var button = null;

  function addFont(family, bytes) {
    fonts.push({family: family, bytes: bytes});
  }

  function offer(html) {
    document_ = html;
    if (button) button.disabled = false;
  }

  function say(text) {
    var message = document.getElementById('roster-message');
    if (!message) return;
    message.textContent = text;
    message.className = 'error';
  }

  // Opens the print view; gives the new window, or null when the browser refused one.
  function open() {
    if (!document_) return null;
    var view = window.open('', '_blank');
    if (!view) {
      say('印刷画面を開けませんでした。このページのポップアップを許可してください。');
      return null;
    }
    view.document.open();
    view.document.write(document_);
    view.document.close();
    // The sheets name the program's own fonts; they print the same on any computer.
    var loads = fonts.map(function(f) {
      var face = new view.FontFace(f.family, f.bytes);
      view.document.fonts.add(face);
      return face.load();
    });
    Promise.all(loads).then(function() {
      view.focus();
      view.print();
    }, function(err) {
      say('印刷用の文字を読み込めませんでした：' + err);
    });
    return view;
  }

  function buildButton() {
    var bar = document.getElementById('bar');
    if (!bar || button) return;
    button = document.createElement('button');
    button.type = 'button';
    button.id = 'print-chart';
    button.textContent = '印刷';
    button.title = '最後に保存した座席表を印刷します';
    button.disabled = !document_;
    button.addEventListener('click', function() {
      // Keys belong to the lottery again, not to the button.
      button.blur();
      open();
    });
    bar.appendChild(button);
  }

  if (typeof document !== 'undefined') {
    // After the storage has laid out the bar, so the button comes last in it.
    var later = function() { setTimeout(buildButton, 0); };
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', later);
    else later();
  }

  return {addFont: addFont, offer: offer, open: open};
})();
