// .xlsx in the browser: the package is opened with the browser's own inflater
// (DecompressionStream 'deflate-raw') and its XML parser (DOMParser), the same parts the desktop
// reads with libzip and expat: the first sheet of the workbook, shared and inline strings without
// their phonetic runs, numbers as written, rows without text left out. Both are asynchronous, so
// a sheet is read when its file is laid into data/ and kept here; the program then asks for it
// synchronously (sheet_xlsx.cpp).
var corvaleSheets = (function() {
  'use strict';
  var DAMAGED = '壊れているか、.xlsx のファイルではありません';
  var ENCRYPTED = 'パスワードで保護されているか、古い形式（.xls）のファイルです';
  var MAX_PART = 32 << 20;
  var MAX_COLUMNS = 16384;
  var sheets = {};  // file name in data/ -> {rows} or {error}, or {pending: true}

  function u16(b, i) { return b[i] | (b[i + 1] << 8); }
  function u32(b, i) { return (b[i] | (b[i + 1] << 8) | (b[i + 2] << 16)) + b[i + 3] * 0x1000000; }

  // The entries of the zip's central directory, by name.
  function entries(bytes) {
    var end = -1;
    for (var i = bytes.length - 22; i >= 0 && i >= bytes.length - 22 - 65535; i--) {
      if (u32(bytes, i) === 0x06054b50) { end = i; break; }
    }
    if (end < 0) throw new Error('no directory');
    var count = u16(bytes, end + 10), at = u32(bytes, end + 16), out = {};
    var utf8 = new TextDecoder('utf-8');
    for (var k = 0; k < count; k++) {
      if (at + 46 > bytes.length || u32(bytes, at) !== 0x02014b50) throw new Error('bad entry');
      var nameLength = u16(bytes, at + 28);
      var name = utf8.decode(bytes.subarray(at + 46, at + 46 + nameLength));
      out[name] = {flags: u16(bytes, at + 8), method: u16(bytes, at + 10), packed: u32(bytes, at + 20),
                   size: u32(bytes, at + 24), local: u32(bytes, at + 42)};
      at += 46 + nameLength + u16(bytes, at + 30) + u16(bytes, at + 32);
    }
    return out;
  }

  // The text of one part, or null when the package has no such part.
  function part(bytes, list, name) {
    var e = list[name];
    if (!e) return Promise.resolve(null);
    if (e.flags & 1) return Promise.reject(new Error('encrypted entry'));
    if (e.size > MAX_PART || e.local + 30 > bytes.length || u32(bytes, e.local) !== 0x04034b50) {
      return Promise.reject(new Error('bad part'));
    }
    var start = e.local + 30 + u16(bytes, e.local + 26) + u16(bytes, e.local + 28);
    var packed = bytes.subarray(start, start + e.packed);
    var decoder = new TextDecoder('utf-8');
    if (e.method === 0) return Promise.resolve(decoder.decode(packed));
    if (e.method !== 8) return Promise.reject(new Error('method ' + e.method));
    var stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Response(stream).arrayBuffer().then(function(buffer) {
      if (buffer.byteLength > MAX_PART) throw new Error('too large');
      return decoder.decode(new Uint8Array(buffer));
    });
  }

  function xml(text) {
    var doc = new DOMParser().parseFromString(text, 'application/xml');
    if (doc.getElementsByTagName('parsererror').length) throw new Error('bad XML');
    return doc;
  }

  function all(node, local) { return Array.prototype.slice.call(node.getElementsByTagNameNS('*', local)); }

  function attribute(el, local) {
    for (var i = 0; i < el.attributes.length; i++) {
      if (el.attributes[i].localName === local) return el.attributes[i].value;
    }
    return null;
  }

  // A string item's text: its <t> elements outside the phonetic runs (<rPh>).
  function itemText(item) {
    return all(item, 't').filter(function(t) {
      for (var p = t.parentNode; p && p !== item; p = p.parentNode) if (p.localName === 'rPh') return false;
      return true;
    }).map(function(t) { return t.textContent; }).join('');
  }

  function column(ref) {
    var m = /^([A-Z]+)/.exec(ref || '');
    if (!m) return -1;
    var c = 0;
    for (var i = 0; i < m[1].length; i++) {
      c = c * 26 + (m[1].charCodeAt(i) - 64);
      if (c > MAX_COLUMNS) return -1;
    }
    return c - 1;
  }

  function sheetRows(bytes) {
    if (bytes.length >= 4 && bytes[0] === 0xD0 && bytes[1] === 0xCF && bytes[2] === 0x11 && bytes[3] === 0xE0) {
      return Promise.resolve({error: ENCRYPTED});
    }
    var list;
    try { list = entries(bytes); } catch (e) { return Promise.resolve({error: DAMAGED}); }
    var sheetPath = 'xl/worksheets/sheet1.xml';
    return Promise.all([part(bytes, list, 'xl/workbook.xml'), part(bytes, list, 'xl/_rels/workbook.xml.rels'),
                        part(bytes, list, 'xl/sharedStrings.xml')]).then(function(parts) {
      if (parts[0] && parts[1]) {
        var first = all(xml(parts[0]), 'sheet')[0];
        var id = first && attribute(first, 'id');
        all(xml(parts[1]), 'Relationship').forEach(function(r) {
          if (id && r.getAttribute('Id') === id) {
            var target = r.getAttribute('Target') || '';
            sheetPath = target.charAt(0) === '/' ? target.substring(1) : 'xl/' + target;
          }
        });
      }
      var shared = parts[2] ? all(xml(parts[2]), 'si').map(itemText) : [];
      return part(bytes, list, sheetPath).then(function(text) {
        if (text === null) throw new Error('no sheet');
        var rows = [];
        all(xml(text), 'row').forEach(function(row) {
          var cells = [], next = 0;
          all(row, 'c').forEach(function(c) {
            var at = column(c.getAttribute('r'));
            if (at < 0) at = next;
            var type = c.getAttribute('t') || '';
            var v = all(c, 'v')[0];
            var value = v ? v.textContent : '';
            var text = value;
            if (type === 's') {
              text = /^[0-9]+$/.test(value) && +value < shared.length ? shared[+value] : '';
            } else if (type === 'inlineStr') {
              var is = all(c, 'is')[0];
              text = is ? itemText(is) : '';
            } else if (type === 'b') {
              text = value === '1' ? 'TRUE' : 'FALSE';
            }
            if (at >= MAX_COLUMNS) return;
            while (cells.length <= at) cells.push('');
            cells[at] = text;
            next = at + 1;
          });
          if (cells.some(function(x) { return x !== ''; })) rows.push(cells);
        });
        return {rows: rows};
      });
    }).catch(function() { return {error: DAMAGED}; });
  }

  // Reads the sheet of a file laid into data/ under `name`; the promise ends when it is kept.
  function prepare(name, bytes) {
    var entry = {pending: true};
    sheets[name] = entry;
    return sheetRows(bytes).then(function(result) {
      if (sheets[name] === entry) sheets[name] = result;
      return result;
    });
  }

  function forget(name) { delete sheets[name]; }

  // For the program: 'R' and the rows (cells apart by U+001F, rows by U+001E), 'E' and the
  // reason, or '' while the sheet is still being read or was never given.
  function read(name) {
    var s = sheets[name];
    if (!s || s.pending) return '';
    if (s.error) return 'E' + s.error;
    return 'R' + s.rows.map(function(cells) {
      return cells.map(function(c) { return c.replace(/[\u001e\u001f]/g, ''); }).join('\u001f');
    }).join('\u001e');
  }

  return {prepare: prepare, forget: forget, read: read, sheetRows: sheetRows};
})();
