// What every stand-in page shares: the session (the option file, the CLDATA
// files and the NC file made from each), kept across the pages for the
// run; a handler for every command of the shell, or the command greyed;
// the file dialogs of the popup library; saving the option file a page
// edits, and asking before its edits would be lost; and processing as
// qvlBatch processes, failing with its error texts. A page calls
// Standin.start once, with its own parts: a line to note, the session
// changed, the option file it edits (edit), a new option file opened
// (optionOpened), a job begun or ended (running), handlers of its own, and
// why one of its handlers has nothing to do now (unavailable).
var Standin = (function () {
  var KEY = "quorvel.session";
  var ACTIONS = {
    SN: "New session", ON: "New option file", SL: "Open session", FO: "Open session folder", OL: "Open option file",
    SS: "Save session", SA: "Save session file as", SF: "Save session folder as", SP: "Properties", OS: "Save option file",
    OA: "Save option file as", CL: "Load CLDATA", CF: "Load CLDATA folder", CU: "Unload CLDATA", FE: "Exit",
    EU: "Undo", ER: "Redo", AI: "Add parameter", AB: "Add block number", AT: "Add text block", AC: "Add command",
    AP: "Add standard parameter", AG: "Add group parameter", AF: "Add format", AA: "Add format as", AS: "Add structure",
    AD: "Add table", EF: "Find", GB: "Back", GF: "Forward", GH: "History", GT: "Settings", GI: "Initialisation",
    GS: "Script", GO: "Output file", VM: "Messages", PS: "Process", PD: "Process as debug", PA: "Process all",
    OC: "Integrity checks", PW: "Postprocessing wizard", FP: "Options", HT: "Help topics", HA: "About Quorvel",
    MR: "Record macro", MS: "Stop recording", DT: "Run test", DB: "Run test step mode", DA: "Run all tests",
    DF: "Run failed tests", DC: "Collect failed tests", ED: "Delete", ET: "Cut", EC: "Copy", EP: "Paste",
    ES: "Select all", MU: "Up", MD: "Down", SC: "Session command"
  };
  // Editing keys go on to the page: their handlers answer false.
  var PASS_ON = { EC: 1, EP: 1, ET: 1, ES: 1, EU: 1, ER: 1, MU: 1, MD: 1 };
  // Commands the stand-ins do not do, greyed with the reason as their
  // tooltip, unless a page does them itself. The pages' controls grey
  // theirs with the same reasons.
  var EDIT_KEYS = "From the menu this reaches the script editor, on its page; elsewhere use the key where you type.";
  var NO_SESSION_FILES = "The stand-in pages keep no session files: the session lasts while the program runs.";
  var ADD_NOTHING = "The stand-in pages add nothing to an option file.";
  var NO_NEW_OPTION_FILE = "The stand-in pages make no new option files: open one with File > Open > Option File.";
  var NO_HELP = "No help is installed with the stand-in pages.";
  var NOT_OFFERED = {
    ON: NO_NEW_OPTION_FILE,
    SP: "The stand-in pages keep no session files, so a session has no properties.",
    SL: NO_SESSION_FILES, FO: NO_SESSION_FILES, SS: NO_SESSION_FILES, SA: NO_SESSION_FILES, SF: NO_SESSION_FILES,
    CF: "The stand-in pages load no folders: load the CLDATA files one by one with File > Load CLDATA.",
    AP: ADD_NOTHING, AG: ADD_NOTHING, AF: ADD_NOTHING, AA: ADD_NOTHING, AS: ADD_NOTHING, AD: ADD_NOTHING,
    GT: "The stand-in pages have no settings pages: the option file's outline shows its settings.",
    GI: "The stand-in pages have no settings pages: the option file's outline shows its settings.",
    OC: "The stand-in pages run no integrity checks: processing reports what is wrong.",
    PW: "The stand-in pages have no postprocessing wizard.",
    EU: EDIT_KEYS, ER: EDIT_KEYS, ET: EDIT_KEYS, EC: EDIT_KEYS, EP: EDIT_KEYS, ED: EDIT_KEYS, ES: EDIT_KEYS,
    EF: "Find searches the option file's script, on the script page.",
    AI: ADD_NOTHING, AB: ADD_NOTHING, AT: ADD_NOTHING, AC: ADD_NOTHING,
    GH: "The stand-in pages keep no history of their own: use View > Back and Forward.",
    VM: "The stand-in pages always show their messages in their log.",
    FP: "The stand-in pages have no program options.",
    HT: NO_HELP,
    MR: "The stand-in pages record no macros and run no tests.", DT: "The stand-in pages record no macros and run no tests.",
    DB: "The stand-in pages record no macros and run no tests.", DA: "The stand-in pages record no macros and run no tests.",
    DF: "The stand-in pages record no macros and run no tests.", DC: "The stand-in pages record no macros and run no tests."
  };
  var page = { note: function () {}, changed: function () {}, edit: function () { return null; },
               optionOpened: null, running: null, commands: {}, unavailable: function () { return ""; } };

  function external() { return window.external; }
  function catalogue(id, arg) {
    return String(external().GetString(id)).replace(/\\n/g, "\n").replace("%1", arg || "");
  }
  // A message's marks of a command code (%br(CD)%) and of a parameter code
  // (%pr(X)%) show the code alone, as the console shows them.
  function codesAlone(text) { return String(text).replace(/%(?:br|pr)\(([^)]*)\)%/g, "$1"); }
  function baseName(path) { return String(path).replace(/^.*[\/\\]/, ""); }
  function folderOf(path) { return String(path).replace(/[\/\\][^\/\\]*$/, ""); }
  function extension(path) { var m = /\.[^.\/\\]*$/.exec(String(path).toLowerCase()); return m ? m[0] : ""; }
  function isOptionFile(path) { return extension(path) == ".qvopt"; }
  // The message box of the shell: text, buttons (0 OK), icon (4 error).
  function fail(text) { alert(String(text).replace(/\|/g, "/") + "|0|4"); }

  // The session, as JSON in the page's session storage: it lives as long as
  // the program's window.
  function session() {
    var s = null;
    try { s = JSON.parse(sessionStorage.getItem(KEY) || "null"); } catch (e) { s = null; }
    if (!s || typeof s != "object") s = {};
    if (typeof s.option != "string") s.option = "";
    if (!(s.cldata instanceof Array)) s.cldata = [];
    if (!s.nc || typeof s.nc != "object") s.nc = {};
    // By NC file: the option file it was made with, and whether that file
    // was saved with changes since (the NC file is out of date).
    if (!s.made || typeof s.made != "object") s.made = {};
    if (!s.stale || typeof s.stale != "object") s.stale = {};
    // Every NC file a run of the session wrote, by its CLDATA file, until
    // that is unloaded: a later run in another mode takes the CLDATA file's
    // entry in `nc`, not the file.
    if (!s.written || typeof s.written != "object") s.written = {};
    return s;
  }
  function store(s) {
    sessionStorage.setItem(KEY, JSON.stringify(s));
    enableCommands(s);
    page.changed(s);
  }
  // What this page told the program, by command: each call is a round
  // trip, so only a change is sent.
  var told = {};
  function enable(code, on, why) {
    var state = on ? "1" : "0" + (why || "");
    if (told[code] === state) return;
    told[code] = state;
    if (on || !why) external().EnableEvent(code, on ? 1 : 0);
    else external().EnableEvent(code, 0, why);
  }
  var RUN_GOING = "A run is going: stop it first (Escape).";
  function enableCommands(s) {
    for (var code in NOT_OFFERED) {
      var why = page.commands[code] ? String(page.unavailable(code) || "") : NOT_OFFERED[code];
      enable(code, why ? 0 : 1, why);
    }
    var runnable = !s.option ? "No option file is loaded: open one with File > Open > Option File."
                   : !s.cldata.length ? "No CLDATA file is loaded: load one with File > Load CLDATA." : "";
    if (job) runnable = RUN_GOING;
    enable("PD", runnable ? 0 : 1, runnable);
    enable("PA", runnable ? 0 : 1, runnable);
    // While a job runs the page stays (its log tells how the job ends):
    // what would leave it is greyed, and says why.
    enable("GB", job ? 0 : 1, RUN_GOING);
    enable("GF", job ? 0 : 1, RUN_GOING);
    enable("GO", lastNcFile(s) && !job ? 1 : 0,
           job ? RUN_GOING : "No NC file has been made yet: process a CLDATA file first.");
    enable("GS", s.option && !job ? 1 : 0,
           job ? RUN_GOING : "No option file is loaded: open one with File > Open > Option File.");
    enable("OA", s.option ? 1 : 0);
    // A job runs with the option file it began with: another one (or none)
    // is not made the session's meanwhile.
    enable("OL", job ? 0 : 1, RUN_GOING);
    enable("SN", job ? 0 : 1, RUN_GOING);
    enable("OS", unsaved() ? 1 : 0);
    enable("CU", s.cldata.length && !job ? 1 : 0,
           job ? RUN_GOING : "No CLDATA file is loaded: load one with File > Load CLDATA.");
  }
  // The NC file made last, or "".
  function lastNcFile(s) {
    var made = "";
    for (var i = 0; i < s.cldata.length; ++i) if (s.nc[s.cldata[i]]) made = s.nc[s.cldata[i]];
    return made;
  }
  // The page's option file with edits not yet saved, or null.
  function unsaved() {
    var edit = page.edit();
    return edit && edit.changed ? edit : null;
  }
  // The page calls this when its edits changed.
  function editChanged() {
    enableCommands(session());
    showTitle();
  }
  // The title names the option file the page edits, marked as the page's
  // bar marks it while it has edits not yet saved; else the session's.
  var titled = null;
  function showTitle() {
    var edit = page.edit(), option = edit ? edit.path : session().option;
    var title = option ? "Quorvel - " + baseName(option) + (edit && edit.changed ? " (changed)" : "") : "Quorvel";
    if (title === titled) return;
    titled = title;
    external().SetWindowTitle(title);
  }

  // Before the page's edits would be lost (another page, another option
  // file, the end of the program): Yes saves them, No drops them, Cancel
  // stays. True when the page may go on.
  function mayDropEdits() {
    var edit = unsaved();
    if (!edit) return true;
    var answer = Number(dialogs().ShowMessageDialog((catalogue(436) + "\n\n" + edit.path).replace(/\|/g, "/") + "|3|3"));
    if (answer == 6) return saveOptionFile();
    return answer == 7;
  }
  // The option file the page edits, changed on disk by another program
  // since the page read or wrote it. A page without edits reads it again;
  // with edits the user chooses, as in an editor: Yes reads it again (the
  // edits go), No keeps the page's version (a save writes it over the other
  // change), Cancel does neither and is not asked again (the focus coming
  // back included) until the file changes again, or the user runs or saves
  // (`acting`). A file gone from its name (moved or deleted) has nothing to
  // read: the user is told, and the page's version is kept, to be saved.
  // So is one that cannot be read again, and what was asked stops there.
  // Answers "same", "reloaded", "kept", or "" when the user's action is not
  // to go on.
  var asking = false;
  var KEPT = "The page keeps its version of it: Save Option File writes it there, Save Option File As... elsewhere.";
  function tell(text) {
    asking = true;
    dialogs().ShowMessageDialog(text.replace(/\|/g, "/") + "|1|1");
    asking = false;
  }
  function keepPagesVersion(edit, why) {
    edit.keepOverDisk();
    page.note("Kept the page's version of " + edit.path + (why ? ": " + why : ""));
  }
  function readAgain(edit) {
    var path = edit.path;
    var why = page.optionOpened ? String(page.optionOpened(path) || "") : "";
    if (!why) return "reloaded";
    tell("The option file cannot be read again:\n" + path + "\n" + why + "\n\n" + KEPT);
    var kept = page.edit();
    if (kept) keepPagesVersion(kept, "the file cannot be read again");
    return "";
  }
  function checkOnDisk(acting) {
    var edit = page.edit();
    if (!edit || asking || !edit.changedOnDisk || !edit.changedOnDisk()) return "same";
    if (edit.goneFromDisk()) {
      tell("The option file has been moved or deleted by another program:\n" + edit.path + "\n\n" + KEPT);
      keepPagesVersion(edit, "the file is gone");
      return "kept";
    }
    if (!edit.changed) {
      page.note("Read again: " + edit.path + " was changed by another program");
      return readAgain(edit);
    }
    if (!acting && edit.diskDeclined()) return "";
    asking = true;
    var question = "The option file has been changed by another program:\n" + edit.path +
                   "\n\nYes: read it again (the edits on this page are lost)." +
                   "\nNo: keep the page's version (saving writes it over the other change)." +
                   "\nCancel: do nothing now.";
    var answer = Number(dialogs().ShowMessageDialog(question.replace(/\|/g, "/") + "|3|3"));
    asking = false;
    if (answer == 6) {
      page.note("Read again: " + edit.path);
      return readAgain(edit);
    }
    if (answer == 7) {
      keepPagesVersion(edit, "");
      return "kept";
    }
    edit.declineDisk();
    page.note("Left as it is: " + edit.path + " was changed by another program");
    return "";
  }
  // Before a run: the page's option file is what the user chose to have.
  function optionFileUpToDate() { return checkOnDisk(true) != ""; }
  // The window, the page or one of its controls (the script editor) gets
  // the focus: the user may come back from the program that changed it.
  window.addEventListener("focus", function () { if (!job) setTimeout(checkOnDisk, 0); });

  // The page's links while a job runs: greyed, their tooltip saying why,
  // and a click on one leaves nothing.
  function greyLinks(going) {
    var links = document.getElementsByTagName("a");
    for (var i = 0; i < links.length; ++i) {
      var link = links[i];
      if (going) {
        if (!link.hasAttribute("data-title")) link.setAttribute("data-title", link.getAttribute("title") || "");
        link.setAttribute("title", RUN_GOING);
        link.setAttribute("aria-disabled", "true");
        link.style.opacity = "0.5";
        link.style.cursor = "not-allowed";
      } else if (link.hasAttribute("data-title")) {
        var title = link.getAttribute("data-title");
        if (title) link.setAttribute("title", title); else link.removeAttribute("title");
        link.removeAttribute("data-title");
        link.removeAttribute("aria-disabled");
        link.style.opacity = "";
        link.style.cursor = "";
      }
    }
  }
  document.addEventListener("click", function (e) {
    var target = e.target;
    while (target && target.tagName != "A") target = target.parentNode;
    if (!job || !target) return;
    e.preventDefault();
    e.stopPropagation();
    page.note(RUN_GOING);
  }, true);

  // Moves to another page once the edits are safe.
  function go(address) {
    if (job) { fail(RUN_GOING); return false; }
    if (!mayDropEdits()) return false;
    location.href = address;
    return true;
  }

  // A file dropped, named on the command line or chosen in a dialog: an
  // option file by its extension, anything else a CLDATA file, whose
  // format the run finds out. Answers what the file became, or "".
  function loadFile(path) {
    path = String(path);
    var fso = new ActiveXObject("Scripting.FileSystemObject");
    if (!fso.FileExists(path)) {
      fail(extension(path) == ".qvl" ? catalogue(611) : catalogue(564, path));
      return "";
    }
    var s = session();
    if (isOptionFile(path)) {
      // A job keeps the option file it began with as the session's.
      if (job) { fail(RUN_GOING); return ""; }
      // Read as the run and the editing pages read it: a file in another
      // encoding than theirs is refused here, naming it.
      try {
        fso.OpenTextFile(path, 1).Close();
      } catch (e) {
        fail(catalogue(439, path) + "\n" + String(e && e.message || e));
        return "";
      }
      var doc = new ActiveXObject("Msxml2.DOMDocument.4.0");
      doc.async = false;
      if (!doc.load(path)) {
        // Where the file goes wrong, as qvlBatch says it.
        var error = doc.parseError;
        fail(catalogue(439, path) + (error && Number(error.errorCode) ?
             "\nOption file parse error in line " + error.line + ": " + String(error.reason) : ""));
        return "";
      }
      if (!mayDropEdits()) return "";
      s = session();
      s.option = path;
    } else if (s.cldata.indexOf(path) < 0) {
      s.cldata.push(path);
    }
    store(s);
    page.note("Loaded " + path);
    if (isOptionFile(path) && page.optionOpened) page.optionOpened(path);
    // The title names the option file, whatever else is loaded.
    if (isOptionFile(path)) showTitle();
    return isOptionFile(path) ? "option" : "cldata";
  }
  // The option file a page has read itself.
  function setOptionFile(path) {
    var s = session();
    if (s.option == path) return;
    s.option = String(path);
    store(s);
  }
  function unloadCldata(paths) {
    // The files of a job stay until it has ended.
    if (job) { fail(RUN_GOING); return; }
    var s = session(), kept = [];
    for (var i = 0; i < s.cldata.length; ++i) {
      if (paths.indexOf(s.cldata[i]) < 0) { kept.push(s.cldata[i]); continue; }
      delete s.nc[s.cldata[i]];
      for (var nc in s.written) if (s.written[nc] == s.cldata[i]) delete s.written[nc];
      page.note("Unloaded " + s.cldata[i]);
    }
    s.cldata = kept;
    store(s);
  }
  // NC files taken out of the session (the files stay on disk).
  function forgetNcFiles(paths) {
    var s = session();
    for (var cldata in s.nc) if (paths.indexOf(s.nc[cldata]) >= 0) delete s.nc[cldata];
    store(s);
  }
  // The option file was written: what was made with it is out of date.
  function optionFileWritten(path) {
    var s = session();
    for (var nc in s.made) if (s.made[nc] == path) s.stale[nc] = 1;
    store(s);
  }
  function clearSession() {
    if (job) { fail(RUN_GOING); return; }
    store({ option: "", cldata: [], nc: {}, made: {}, stale: {}, written: {} });
    showTitle();
    page.note("New session");
  }

  // The popup library's own dialogs, owned by the main window.
  function dialogs() {
    var d = new ActiveXObject("qvlPopups.qvlCommonDialogs");
    var locale = external().LocaleManager;
    if (locale) d.LinkLocale(locale, locale.GetLangFileCookie(0, "Quorvel"));
    d.ParentHWND = external().GetHWND();
    return d;
  }
  function openOptionFile() {
    if (job) { fail(RUN_GOING); return ""; }
    var s = session();
    var path = String(dialogs().ShowOpenFile(catalogue(313) + "\n*.qvopt\n", 1, s.option ? folderOf(s.option) : "",
                                             catalogue(314), 0) || "");
    return path ? loadFile(path) : "";
  }
  function openCldata() {
    // Where the last CLDATA file came from, else the option file's folder.
    var s = session(), last = s.cldata.length ? s.cldata[s.cldata.length - 1] : s.option;
    var mask = catalogue(316) + "\n*.cut\n" + catalogue(317) + "\n*.xml;*.cxm\n" + catalogue(315) + "\n*.cut;*.xml;*.cxm\n";
    var path = String(dialogs().ShowOpenFile(mask, 3, last ? folderOf(last) : "", catalogue(318), 0) || "");
    return path ? loadFile(path) : "";
  }
  // Writes the page's edits over the option file. True when they were written.
  function saveOptionFile() {
    var edit = page.edit();
    if (!edit) { fail("No option file is edited on this page."); return false; }
    var onDisk = checkOnDisk(true);
    if (onDisk == "" || onDisk == "reloaded") return false;
    edit = page.edit();
    var error = edit.saveTo(edit.path);
    if (error) { fail("The option file cannot be saved: " + edit.path + "\n" + error); return false; }
    page.note(catalogue(508) + " " + edit.path);
    optionFileWritten(edit.path);
    return true;
  }
  // The option file under a name the user chooses, with the page's edits,
  // which then becomes the session's option file.
  function saveOptionFileAs() {
    var s = session();
    if (!s.option) { fail("No option file is loaded."); return ""; }
    var edit = page.edit();
    var from = edit ? edit.path : s.option;
    var path = String(dialogs().ShowSaveFile(catalogue(313) + "\n*.qvopt\n", 1, folderOf(from), catalogue(509), 0) || "");
    if (!path) return "";
    // The session's other files are never written over with an option file.
    var taken = sessionFileAt(s, path);
    if (taken) { fail("The option file is not saved: " + path + " is " + taken + "."); return ""; }
    var error;
    if (edit) {
      error = edit.saveTo(path);
    } else if (path != s.option) {
      // Without edits the copy is the file, byte for byte: its encoding and
      // the declaration that names it stay as they are.
      error = String(new ActiveXObject("Quorvel.TextFileWriter").Copy(s.option, path));
    }
    if (error) { fail("The option file cannot be saved: " + path + "\n" + error); return ""; }
    if (edit || path != s.option) optionFileWritten(path);
    s = session();
    s.option = path;
    store(s);
    page.note(catalogue(510) + " " + path);
    showTitle();
    return path;
  }
  // What of the session's CLDATA and NC files `path` reaches, by whatever
  // name: "the loaded CLDATA file", "the NC file made from ...", or "".
  function sessionFileAt(s, path) {
    var files = new ActiveXObject("Quorvel.TextFileWriter");
    function same(other) { return other == path || Number(files.SameFile(other, path)) == 1; }
    for (var i = 0; i < s.cldata.length; ++i) if (same(s.cldata[i])) return "the loaded CLDATA file";
    for (var cldata in s.nc) if (same(s.nc[cldata])) return "the NC file made from " + baseName(cldata);
    for (var nc in s.written) if (same(nc)) return "the NC file made from " + baseName(s.written[nc]);
    return "";
  }

  // Runs are the batch program's: its server, started as a child process
  // by the program's runner, makes every run with qvlBatch's checks (an
  // output that is an input, an output another CLDATA file has), while the
  // window stays usable. The job shows its progress with a Stop button;
  // Escape stops it too. A job is a list of batches (one option file and
  // mode each), run one after the other.
  var job = null;
  function running() { return !!job; }
  function outputOf(cldataFile, mode) {
    return cldataFile.replace(/\.[^.\/]*$/, "") + (mode == "debug" ? ".htm" : ".tap");
  }
  // The panel that shows a job's progress, over the page's bar.
  function progressPanel() {
    var panel = document.getElementById("qv-run");
    if (panel) return panel;
    panel = document.createElement("div");
    panel.id = "qv-run";
    panel.setAttribute("style", "position:fixed;right:8px;top:4px;height:28px;line-height:28px;padding:0 8px;" +
                       "background:#fff4c0;color:#202020;border:1px solid #c0a000;font:13px sans-serif;z-index:10;display:none");
    var label = document.createElement("span");
    label.id = "qv-run-text";
    var stop = document.createElement("button");
    stop.id = "qv-run-stop";
    stop.textContent = "Stop (Esc)";
    stop.setAttribute("style", "margin-left:8px");
    stop.onclick = function () { stopJob(); };
    panel.appendChild(label);
    panel.appendChild(stop);
    document.body.appendChild(panel);
    return panel;
  }
  function showProgress(text) {
    var panel = progressPanel();
    document.getElementById("qv-run-text").textContent = text;
    panel.style.display = text ? "block" : "none";
  }
  // batches: [{ option, mode, inputs: [...] }]
  function startJob(batches) {
    if (job) { fail(RUN_GOING); return false; }
    job = { batches: batches, index: -1, runner: null, timer: 0, failures: [], stopped: false, made: [] };
    jobChanged();
    nextBatch();
    return true;
  }
  function nextBatch() {
    for (;;) {
      job.index++;
      if (job.index >= job.batches.length || job.stopped) { endJob(); return; }
      var batch = job.batches[job.index], s = session();
      var runner = new ActiveXObject("Quorvel.ProcessRunner"), queued = 0, i;
      // The NC files the session has from other CLDATA files, and those
      // this job made already, keep their CLDATA file.
      for (var cldata in s.nc) if (batch.inputs.indexOf(cldata) < 0) runner.Claim(cldata, s.nc[cldata]);
      for (i = 0; i < job.made.length; ++i) runner.Claim(job.made[i].input, job.made[i].output);
      for (i = 0; i < batch.inputs.length; ++i) {
        var refusal = String(runner.Add(batch.inputs[i], outputOf(batch.inputs[i], batch.mode)));
        if (!refusal) { ++queued; continue; }
        page.note(refusal);
        job.failures.push({ input: "", text: refusal });
      }
      if (!queued) continue;
      var edit = page.edit(), text = edit && edit.path == batch.option ? edit.runText() : "";
      var why = String(runner.Start(batch.option, text, batch.mode));
      if (why) { page.note(why); job.failures.push({ input: "", text: why }); continue; }
      job.runner = runner;
      job.option = batch.option;
      job.mode = batch.mode;
      showProgress("Processing…");
      job.timer = setInterval(pollJob, 50);
      return;
    }
  }
  function pollJob() {
    if (!job || !job.runner) return;
    var state = JSON.parse(String(job.runner.Poll()));
    for (var i = 0; i < state.done.length; ++i) runEnded(state.done[i]);
    if (state.running) {
      showProgress((state.stopping ? "Stopping " : "Processing ") + baseName(state.input) + howFar(state));
      return;
    }
    clearInterval(job.timer);
    job.runner = null;
    nextBatch();
  }
  // How far the run is: the part of its input read (the toolpath streams
  // through the run), then the engine's steps once all is read.
  function howFar(state) {
    if (state.read >= 0 && state.read < 100) return ": " + state.read + " % of the input read";
    if (state.read >= 100) return ": input read" + (state.total ? ", step " + state.step + " of " + state.total : "");
    return state.total ? ": " + state.step + " of " + state.total : "";
  }
  function jobChanged() {
    enableCommands(session());
    greyLinks(!!job);
    if (page.running) page.running(!!job);
  }
  // A run's reason and then what it left at its output path, each a
  // sentence of its own (a reason of several lines keeps its own lines).
  function andWhatWasLeft(reason, left) {
    if (!left) return reason;
    if (/\n/.test(reason)) return reason + "\n" + left;
    return reason + (/[.!?]$/.test(reason) ? " " : ". ") + left;
  }
  function runEnded(run) {
    if (run.error) run.error = codesAlone(run.error);
    // The log names the option file each run was made with.
    var what = baseName(run.input) + " with option file " + job.option;
    if (run.stopped) {
      job.stopped = job.stopTold = true;
      var told = andWhatWasLeft(run.error, run.left);
      page.note("Processing " + what + " stopped: " + told + (/[.!?]$/.test(told) ? "" : "."));
      return;
    }
    if (run.error) {
      page.note("Processing " + what + " failed: " + andWhatWasLeft(run.error, run.left));
      job.failures.push({ input: run.input, text: andWhatWasLeft(run.error, run.left) });
      return;
    }
    page.note("Processed " + what + " into " + run.output);
    job.made.push(run);
    var s = session();
    s.nc[run.input] = run.output;
    s.made[run.output] = job.option;
    s.written[run.output] = run.input;
    delete s.stale[run.output];
    store(s);
  }
  // The box's text: one failure as it is; several each on a line of its
  // own, a run's named by its CLDATA file, each a whole sentence.
  function failuresTold(failures) {
    if (failures.length == 1) return failures[0].text;
    return failures.map(function (failure) {
      var text = (failure.input ? baseName(failure.input) + ": " : "") + failure.text;
      return /[.!?]$/.test(text) ? text : text + ".";
    }).join("\n");
  }
  function endJob() {
    var failures = job.failures, stopped = job.stopped && !job.stopTold;
    job = null;
    showProgress("");
    jobChanged();
    // A page with a one-line log keeps the stopped run's own line.
    if (stopped) page.note("Processing stopped");
    // The box holds the page until it is answered: it comes once the page
    // is shown without the job's banner.
    if (failures.length) window.__qvAfterShown(function () { fail(failuresTold(failures)); });
  }
  function stopJob() {
    if (!job) return false;
    job.stopped = true;
    if (job.runner) job.runner.Stop();
    return true;
  }
  // Escape on the page itself stops a job (in a control the program sees it).
  document.addEventListener("keydown", function (e) {
    if ((e.key == "Escape" || e.keyCode == 27) && stopJob()) e.preventDefault();
  }, true);

  // A CLDATA file's program model written as XML-CLDATA (.cxm) where the
  // user chooses. Answers the file written, or "".
  function saveAsCxm(cldataFile) {
    var path = String(dialogs().ShowSaveFile(catalogue(317) + "\n*.cxm\n", 1, folderOf(cldataFile), "Save as CXM", 0) || "");
    if (!path) return "";
    var translator = new ActiveXObject("QvlPathInput.trdCLDataTranslator"), errors = [];
    var locale = external().LocaleManager;
    if (locale) translator.LinkLocale(locale, locale.GetLangFileCookie(0, "Quorvel"));
    translator.attachEvent("OnError", function (code, message) { errors.push(codesAlone(message)); });
    translator.Threading = 0;
    var model = null;
    try {
      model = translator.ReadCLDATA2XML(cldataFile);
    } catch (e) {
      if (!errors.length) errors.push(String(e && e.message || e));
    }
    if (errors.length || !model) { fail(errors[0] || catalogue(564, cldataFile)); return ""; }
    var utils = new ActiveXObject("qvlPopups.qvlUtils2");
    var text = '<?xml version="1.0" encoding="UTF-8"?>\n' + String(model.documentElement.xml);
    if (!Number(utils.WriteUTF8(text, path))) { fail("The file cannot be written: " + path + "\n" + utils.GetErrorString()); return ""; }
    page.note(catalogue(832, path));
    return path;
  }
  // The files given, or every loaded CLDATA file, in the mode given
  // ("normal" or "debug"), once the option file is what the page shows.
  function process(files, mode) {
    var s = session();
    if (!s.option) { fail("No option file is loaded."); return false; }
    files = files || s.cldata;
    if (!files.length) { fail("No CLDATA file is loaded."); return false; }
    if (!optionFileUpToDate()) return false;
    return startJob([{ option: s.option, mode: mode == "debug" ? "debug" : "normal", inputs: files.slice() }]);
  }

  // NC files made again from their CLDATA files with the option files they
  // were made with (lists of equal length), each in the mode it was made in.
  function reprocess(inputs, options, outputs) {
    if (!optionFileUpToDate()) return false;
    var batches = [];
    for (var i = 0; i < outputs.length; ++i) {
      var mode = extension(outputs[i]) == ".htm" ? "debug" : "normal", batch = null;
      for (var b = 0; b < batches.length; ++b)
        if (batches[b].option == options[i] && batches[b].mode == mode) batch = batches[b];
      if (!batch) batches.push(batch = { option: options[i], mode: mode, inputs: [] });
      batch.inputs.push(inputs[i]);
    }
    return startJob(batches);
  }
  // Every NC file of the session made again.
  function reprocessAll() {
    var s = session(), inputs = [], options = [], outputs = [];
    for (var i = 0; i < s.cldata.length; ++i) {
      var nc = s.nc[s.cldata[i]];
      if (!nc) continue;
      inputs.push(s.cldata[i]);
      options.push(s.made[nc] || s.option);
      outputs.push(nc);
    }
    if (!outputs.length) { fail("No NC file has been made yet: process a CLDATA file first."); return false; }
    return reprocess(inputs, options, outputs);
  }

  function about() {
    external().ShowAboutDialog("About Quorvel", "System language,Program language,Command line");
  }

  // The option file's outline or its script, each on a page of its own.
  function openOptionPage(name) {
    var option = session().option;
    return go(name + (option ? "?file=" + encodeURIComponent(option) : ""));
  }

  // The commands every page has; a page's own handlers come first.
  var SHARED = {
    FE: function () { return mayDropEdits() ? 1 : 0; },
    HA: function () { about(); return true; },
    PS: function () { process(); return true; },
    PA: function () { process(); return true; },
    PD: function () { process(null, "debug"); return true; },
    GO: function () { var made = lastNcFile(session()); if (made) go("nc.htm?file=" + encodeURIComponent(made)); return true; },
    OL: function () { openOptionFile(); return true; },
    CL: function () { openCldata(); return true; },
    OA: function () { saveOptionFileAs(); return true; },
    OS: function () { saveOptionFile(); return true; },
    CU: function () { var s = session(); unloadCldata(s.cldata.slice(-1)); return true; },
    SN: function () { clearSession(); return true; },
    GS: function () { openOptionPage("script.htm"); return true; },
    GB: function () { if (!job && mayDropEdits()) history.back(); else if (job) fail(RUN_GOING); return true; },
    GF: function () { if (!job && mayDropEdits()) history.forward(); else if (job) fail(RUN_GOING); return true; }
  };
  // How often each command was handled, kept with the session.
  function handledCounts() {
    try { return JSON.parse(sessionStorage.getItem(KEY + ".handled") || "{}") || {}; } catch (e) { return {}; }
  }
  function handle(code) {
    var counts = handledCounts();
    counts[code] = (counts[code] || 0) + 1;
    sessionStorage.setItem(KEY + ".handled", JSON.stringify(counts));
    var own = page.commands[code] || SHARED[code];
    // A key the page leaves to what has the focus (an arrow, Ctrl+C) is no command of its own.
    if (!own && PASS_ON[code]) return false;
    page.note("Action " + code + ": " + ACTIONS[code]);
    if (own) return own();
    return true;
  }

  // A page is ready once its handlers are in place and it has shown what
  // it loaded; a page that shows later says so (ready: false) and calls
  // Standin.ready itself.
  var isReady = false;
  function ready() { isReady = true; }
  function start(own) {
    for (var key in own) page[key] = own[key];
    for (var code in ACTIONS) {
      var name = "on_action_" + code;
      window[name] = (function (c) { return function () { return handle(c); }; })(code);
      external().$put("eventHandler", code, name);
    }
    var s = session();
    enableCommands(s);
    // The title names the session's option file; a page that shows a file
    // of its own names that one after this.
    external().SetWindowTitle(s.option ? "Quorvel - " + baseName(s.option) : "Quorvel");
    if (own.ready !== false) ready();
  }

  return {
    start: start, ready: ready, isReady: function () { return isReady; }, session: session, loadFile: loadFile, setOptionFile: setOptionFile, unloadCldata: unloadCldata, forgetNcFiles: forgetNcFiles, clearSession: clearSession,
    process: process, reprocess: reprocess, running: running, stop: stopJob, checkOnDisk: checkOnDisk, reprocessAll: reprocessAll, openOptionFile: openOptionFile, openCldata: openCldata, saveOptionFileAs: saveOptionFileAs,
    saveOptionFile: saveOptionFile, editChanged: editChanged, saveAsCxm: saveAsCxm, go: go, openOptionPage: openOptionPage, dialogs: dialogs,
    catalogue: catalogue, baseName: baseName, extension: extension, unsaved: function () { return !!unsaved(); },
    NOT_OFFERED: NOT_OFFERED, isOptionFile: isOptionFile, fail: fail, ACTIONS: ACTIONS,
    handled: function (code) { return handledCounts()[code] || 0; }
  };
})();

// For the tests: how often the page handled a command, and the session.
function handled_count(code) { return Standin.handled(code); }
function session_text() { return JSON.stringify(Standin.session()); }
// For the tests: 1 while a run goes on.
function run_going() { return Standin.running() ? 1 : 0; }
// For the tests: what the run's banner says, "" while it is hidden.
function run_banner() {
  var panel = document.getElementById("qv-run");
  return panel && panel.style.display != "none" ? document.getElementById("qv-run-text").textContent : "";
}
function standin_ready() { return Standin.isReady() ? 1 : 0; }
// For the tests: the id of the element that has the page's focus.
function focused_id() { return document.activeElement ? String(document.activeElement.id || "") : ""; }
// For the tests: a click on one of the page's links, and a link's tooltip.
function click_link(id) { document.getElementById(id).click(); return 1; }
function link_title(id) { return document.getElementById(id).getAttribute("title") || ""; }
// For the tests: where an element of the page stands, "left top width height" in the page's pixels.
function element_place(id) {
  var r = document.getElementById(id).getBoundingClientRect();
  return [r.left, r.top, r.width, r.height].map(Math.round).join(" ");
}
