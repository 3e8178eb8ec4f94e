// The browser's side of the program's folders. The program reads rosters from one folder and
// writes charts to another in Emscripten's in-memory file system, and names both when it starts
// (files.h's OpenTeacherFolders); this keeps them in the browser's localStorage so they are there
// on the next visit, fills the bar above the picture (add rosters
// by file picker or by dropping files on the page, remove them) and hands saved charts to the
// user as downloads.
//
// localStorage rather than IndexedDB: it is synchronous, so a roster added in the bar is in its
// folder at once and a refused chart record is known while the save is still running; it works from
// file:// too. Rosters are small; bytes are kept as one char per byte so any encoding survives.
var corvaleStorage = (function() {
  'use strict';
  var PREFIX = 'corvale:';
  var ROSTER = PREFIX + 'roster:';
  var SEEDED = PREFIX + 'rosters-seeded';
  var CHARTS = PREFIX + 'charts';
  var CHART = PREFIX + 'chart:';
  // Rosters and the seating rules beside them; anything else would be stored but never used.
  var ROSTER_EXTENSIONS = ['.txt', '.csv', '.tsv', '.xlsx', '.rules'];

  var store = null;  // localStorage, or null when the browser refuses it
  var dataDir = '';
  var outputDir = '';
  var bar = null;

  function probe() {
    try {
      var s = globalThis.localStorage;
      if (!s) return null;
      var key = PREFIX + 'probe';
      s.setItem(key, '1');
      s.removeItem(key);
      return s;
    } catch (e) {
      return null;
    }
  }

  function bytesToString(bytes) {
    var out = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      out += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return out;
  }

  function stringToBytes(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  function ensureDir(path) {
    try {
      FS.mkdirTree(path);
    } catch (e) {
      if (!FS.analyzePath(path).exists) throw e;
    }
  }

  function filesIn(dir) {
    return FS.readdir(dir).filter(function(name) {
      return name !== '.' && name !== '..' && FS.isFile(FS.stat(dir + '/' + name).mode);
    }).sort();
  }

  function savedCharts() {
    if (!store) return [];
    try {
      var list = JSON.parse(store.getItem(CHARTS) || '[]');
      return Array.isArray(list) ? list.filter(function(n) { return typeof n === 'string'; }) : [];
    } catch (e) {
      return [];
    }
  }

  // A name the roster list can show and the folder can hold.
  function rosterNameProblem(name) {
    if (!name || name === '.' || name === '..' || name.indexOf('/') >= 0 || name.indexOf('\0') >= 0) {
      return 'この名前のファイルは追加できません：' + name;
    }
    var ok = ROSTER_EXTENSIONS.some(function(ext) { return name.indexOf(ext) >= 0; });
    if (!ok) return name + ' は名簿ではありません（' + ROSTER_EXTENSIONS.join(' か ') + ' のファイルを選んでください）';
    return '';
  }

  // --- the bar -------------------------------------------------------------------------------

  function say(text, isError) {
    if (!bar) return;
    var message = bar.querySelector('#roster-message');
    message.textContent = text;
    message.className = isError ? 'error' : '';
  }

  function renderList() {
    if (!bar) return;
    var list = bar.querySelector('#roster-list');
    list.textContent = '';
    filesIn(dataDir).forEach(function(name) {
      var item = document.createElement('li');
      var label = document.createElement('span');
      label.textContent = name;
      var remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'roster-remove';
      remove.textContent = '×';
      remove.title = name + ' を削除';
      remove.setAttribute('aria-label', name + ' を削除');
      remove.dataset.name = name;
      remove.addEventListener('click', function() {
        remove.blur();
        if (!confirm(name + ' をこのブラウザから削除しますか？')) return;
        removeRoster(name);
      });
      item.appendChild(label);
      item.appendChild(remove);
      list.appendChild(item);
    });
  }

  function buildBar() {
    bar = document.getElementById('bar');
    if (!bar) return;
    var style = document.createElement('style');
    style.textContent =
        '#bar .roster-add{cursor:pointer;padding:0 .6em;border:1px solid #888;border-radius:3px}' +
        '#bar #roster-file{display:none}' +
        '#bar #roster-list{display:inline;list-style:none;margin:0;padding:0}' +
        '#bar #roster-list li{display:inline-block;margin:0 .4em;padding:0 .3em;background:#333;border-radius:3px}' +
        '#bar .roster-remove{margin-left:.3em;padding:0 .3em;background:none;border:none;color:inherit;cursor:pointer}' +
        '#bar #roster-message.error{color:#ff8080}' +
        '#bar #roster-paste-box{display:none;position:absolute;z-index:10;top:30px;padding:6px;' +
        'background:#1c1c1c;border:1px solid #444}' +
        '#bar #roster-paste-box.open{display:block}' +
        '#bar #roster-paste{display:block;width:28em;height:12em;margin-bottom:4px}';
    document.head.appendChild(style);
    var tools = document.createElement('span');
    tools.id = 'roster-tools';
    tools.innerHTML =
        '<label class="roster-add">名簿を追加<input type="file" id="roster-file" multiple accept="' +
        ROSTER_EXTENSIONS.join(',') + '"></label> <span>名簿：</span><ul id="roster-list"></ul> ' +
        '<span id="roster-message"></span>';
    bar.appendChild(tools);
    buildPasteBox(tools);
    var input = tools.querySelector('#roster-file');
    input.addEventListener('change', function() {
      addFiles(input.files).then(function() {
        input.value = '';
        // Keys belong to the lottery again, not to the picker.
        input.blur();
      });
    });
    // Files dropped anywhere on the page are rosters; the browser would otherwise open them.
    document.addEventListener('dragover', function(e) {
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
    });
    document.addEventListener('drop', function(e) {
      e.preventDefault();
      if (e.dataTransfer && e.dataTransfer.files.length) addFiles(e.dataTransfer.files);
    });
    renderList();
    if (!store) say('このブラウザには保存できません。名簿はページを閉じるまで使えます。', true);
  }

  // 「貼り付け」: a box for rows copied from a spreadsheet or names typed one a line.
  function buildPasteBox(tools) {
    var toggle = document.createElement('button');
    toggle.type = 'button';
    toggle.id = 'roster-paste-open';
    toggle.textContent = '貼り付け';
    var box = document.createElement('div');
    box.id = 'roster-paste-box';
    box.innerHTML =
        '<textarea id="roster-paste" placeholder="表計算ソフトからコピーした行、または1行に1人の名前"></textarea>' +
        '<input id="roster-paste-name" type="text" placeholder="名簿の名前（例: 1年A組）"> ' +
        '<button type="button" id="roster-paste-add">名簿にする</button>';
    tools.insertBefore(box, tools.firstChild);
    tools.insertBefore(toggle, tools.firstChild);
    toggle.addEventListener('click', function() {
      box.classList.toggle('open');
      toggle.blur();
      if (box.classList.contains('open')) box.querySelector('#roster-paste').focus();
    });
    box.querySelector('#roster-paste-add').addEventListener('click', function() {
      var area = box.querySelector('#roster-paste'), title = box.querySelector('#roster-paste-name');
      var result = addPasted(title.value, area.value);
      if (!result.problem) {
        area.value = '';
        title.value = '';
        box.classList.remove('open');
      }
      // Keys belong to the lottery again.
      if (document.activeElement) document.activeElement.blur();
    });
  }

  // --- rosters -------------------------------------------------------------------------------

  function putRoster(name, bytes) {
    var problem = rosterNameProblem(name);
    if (problem) return problem;
    if (store) {
      try {
        store.setItem(ROSTER + name, bytesToString(bytes));
      } catch (e) {
        return name + ' を保存できません（ブラウザの保存領域がいっぱいです）';
      }
    }
    FS.writeFile(dataDir + '/' + name, bytes);
    readSheet(name, bytes);
    return '';
  }

  // A spreadsheet is read once, when it is laid into the rosters' folder (see sheet.js).
  function readSheet(name, bytes) {
    if (name.indexOf('.xlsx') < 0 || typeof corvaleSheets === 'undefined') return Promise.resolve();
    return corvaleSheets.prepare(name, bytes);
  }

  // A name not yet among the rosters: the one asked for, or with a number added ("名簿 (2).tsv").
  function freeName(name) {
    var taken = filesIn(dataDir);
    var dot = name.lastIndexOf('.');
    var stem = name.substring(0, dot), ext = name.substring(dot);
    for (var n = 1; ; n++) {
      var candidate = n === 1 ? name : stem + ' (' + n + ')' + ext;
      if (taken.indexOf(candidate) < 0) return candidate;
    }
  }

  // Rows pasted from a spreadsheet (tab-separated) or names typed one a line become a new roster
  // under the name the teacher gives; the program reads it as it reads any roster file.
  function addPasted(title, text) {
    title = (title || '').trim();
    if (!title) return {problem: '名簿の名前を入れてください'};
    if (!text || !text.trim()) return {problem: '名前を貼り付けてください'};
    var name = freeName(title + (text.indexOf('\t') >= 0 ? '.tsv' : '.txt'));
    var problem = putRoster(name, new TextEncoder().encode(text));
    renderList();
    if (problem) say(problem, true);
    else say(name + ' を追加しました。', false);
    return {name: name, problem: problem};
  }

  function addFiles(fileList) {
    var files = Array.prototype.slice.call(fileList || []);
    return Promise.all(files.map(function(file) {
      return file.arrayBuffer().then(function(buffer) {
        var bytes = new Uint8Array(buffer);
        var problem = putRoster(file.name, bytes);
        var read = problem ? Promise.resolve() : readSheet(file.name, bytes);
        return read.then(function() { return {name: file.name, problem: problem}; });
      }, function(err) {
        return {name: file.name, problem: file.name + ' を読めません：' + err};
      });
    })).then(function(results) {
      renderList();
      var problems = results.filter(function(r) { return r.problem; }).map(function(r) { return r.problem; });
      var added = results.filter(function(r) { return !r.problem; }).map(function(r) { return r.name; });
      if (problems.length) say(problems.join(' / '), true);
      else if (added.length) say(added.join('、') + ' を追加しました。', false);
      return results;
    });
  }

  function removeRoster(name) {
    if (store) {
      try { store.removeItem(ROSTER + name); } catch (e) {}
    }
    try { FS.unlink(dataDir + '/' + name); } catch (e) {}
    if (typeof corvaleSheets !== 'undefined') corvaleSheets.forget(name);
    renderList();
    say(name + ' を削除しました。', false);
  }

  // --- start-up ------------------------------------------------------------------------------

  // The program opens its folders as it starts, in the working folder the page laid into the file
  // system. The rosters' folder holds the example rosters the page was built with. On the first
  // visit they are taken into the browser's storage; from then on the storage alone decides what
  // the folder holds, so a removed example stays removed. `data` and `output` name the folders in
  // the working folder.
  function open(data, output) {
    var home = FS.cwd().replace(/\/$/, '');
    dataDir = home + '/' + data;
    outputDir = home + '/' + output;
    ensureDir(dataDir);
    ensureDir(outputDir);
    store = probe();
    if (store) {
      if (!store.getItem(SEEDED)) {
        filesIn(dataDir).forEach(function(name) {
          try { store.setItem(ROSTER + name, bytesToString(FS.readFile(dataDir + '/' + name))); } catch (e) {}
        });
        try { store.setItem(SEEDED, '1'); } catch (e) {}
      }
      filesIn(dataDir).forEach(function(name) { FS.unlink(dataDir + '/' + name); });
      for (var i = 0; i < store.length; i++) {
        var key = store.key(i);
        if (key.indexOf(ROSTER) !== 0) continue;
        var name = key.substring(ROSTER.length);
        if (rosterNameProblem(name)) continue;
        FS.writeFile(dataDir + '/' + name, stringToBytes(store.getItem(key)));
      }
      // The charts went to the user as downloads; their names keep the numbers going, and the
      // bytes kept beside them let seating rules look at the previous chart.
      savedCharts().forEach(function(name) {
        if (name.indexOf('/') < 0 && !FS.analyzePath(outputDir + '/' + name).exists) {
          var kept = store.getItem(CHART + name);
          FS.writeFile(outputDir + '/' + name, kept === null ? new Uint8Array(0) : stringToBytes(kept));
        }
      });
    }
    filesIn(dataDir).forEach(function(name) { readSheet(name, FS.readFile(dataDir + '/' + name)); });
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', buildBar);
    else buildBar();
  }

  // --- charts --------------------------------------------------------------------------------

  function download(name, bytes) {
    var url = URL.createObjectURL(new Blob([bytes], {type: 'text/csv'}));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
    // Some browsers read the object URL after click() returns.
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
  }

  // Keeps a saved chart's bytes for the seating rules of later visits. When the storage is full,
  // the oldest charts' bytes make room (their names stay, so the numbers still count on); a
  // chart that cannot be kept at all is still saved and downloaded.
  function keepChart(name, bytes) {
    var text = bytesToString(bytes);
    var older = savedCharts().filter(function(n) { return n !== name && store.getItem(CHART + n) !== null; });
    for (;;) {
      try {
        store.setItem(CHART + name, text);
        return;
      } catch (e) {
        if (!older.length) return;
        store.removeItem(CHART + older.shift());
      }
    }
  }

  // The chart just written at `path`: its number is recorded, then it is downloaded. Returns ''
  // or the reason it failed, in words for the banner.
  function handOver(path) {
    var name = path.substring(path.lastIndexOf('/') + 1);
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return name + ' を読めません';
    }
    if (store) {
      var list = savedCharts();
      if (list.indexOf(name) < 0) list.push(name);
      try {
        store.setItem(CHARTS, JSON.stringify(list));
      } catch (e) {
        return 'ブラウザが記録を拒否しました';
      }
    }
    try {
      download(name, bytes);
    } catch (e) {
      if (store) {
        try { store.setItem(CHARTS, JSON.stringify(savedCharts().filter(function(n) { return n !== name; }))); } catch (e2) {}
      }
      return 'ブラウザがダウンロードを拒否しました';
    }
    if (store) keepChart(name, bytes);
    return '';
  }

  return {
    open: open,
    addFiles: addFiles,
    addPasted: addPasted,
    removeRoster: removeRoster,
    handOver: handOver,
    persistent: function() { return !!store; },
  };
})();
