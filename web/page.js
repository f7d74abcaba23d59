// Snarvel's page.  It loads the game and waits for the player: the game
// starts at the first key, tap or pad button, and so does every game after
// it.  While the page is out of sight (another tab in front, the window
// not focused, the page frozen) it holds the game where it is, with its
// clock stopped, and waits again when the player comes back.  It passes on
// to the game the keys pressed on the page, never their auto-repeats, and
// stops the browser's own action only for the keys the game uses, while
// it uses them; the browser's shortcuts (with Ctrl, Alt or Cmd) are always
// the browser's.  It fits the field to the window, by a whole number of
// the screen's pixels where it can, gives a touch screen a d-pad that
// follows the thumb and Pause and End buttons, and says what is going on
// and what to press in a line below the field, never over it: paused,
// crashed, the score, held.  It plays opened from disk as from a server,
// asks the network for nothing but its own files, and keeps nothing: no
// cookies, no storage.
"use strict";

(function () {
  const FIELD_W = 320;
  const FIELD_H = 240;
  const stage = document.getElementById("stage");
  const fieldBox = document.getElementById("field");
  const message = document.getElementById("message");
  // The game's keys by the name of the control each is (up, left, down,
  // right, pause, end, escape), as browser key codes: web/build.sh fills
  // them in from web/keys.txt, the table the game's own comes from.
  const KEYS = @KEYS@;
  const GAME_KEYS = new Set(Object.values(KEYS));
  // Keys that never start or resume a game: on their own they are the
  // browser's or the system's.
  const NOT_TO_PLAY = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper",
    "Fn", "FnLock", "CapsLock", "NumLock", "ScrollLock", "Symbol", "SymbolLock", "Tab", "ContextMenu",
    "Dead", "Unidentified", "Process"]);
  // How often the page looks at the pads while it waits for the player.
  const PAD_LOOK_MS = 50;
  const ESCAPE = KEYS.escape;
  // What the game says it is doing, by the name web/stage_browser.cpp gives
  // each stage of src/stage.h, in words: what is going on, and what to press
  // on what the player has: keys, the touch screen's buttons, a pad.
  const STAGE_WORDS = {
    playing: function () { return ""; },
    paused: function () {
      return "Paused. " + named(["Space"], "Pause", "a pad's Back") + " goes on; "
        + named(["Return"], "End", "a pad's Start") + " shows the score.";
    },
    crashed: function () {
      return "You hit your trail. " + named(["Return", "Space"], "End", "a pad's Start") + " shows the score.";
    },
    score: function () {
      return "Your score. " + named(["Return", "Space"], "End", "a pad's Start") + " leaves it.";
    },
  };

  // The controls that do a thing, of those the player has: the keys where
  // the page takes keys, the button where it shows a touch screen's, the
  // pad's once the browser has shown the page a pad.
  function named(keys, touchButton, padButton) {
    const names = [];
    if (document.body.classList.contains("keys")) {
      names.push(...keys);
    }
    if (document.body.classList.contains("touch")) {
      names.push(touchButton);
    }
    if (anyPad()) {
      names.push(padButton);
    }
    return names.length > 1 ? names.slice(0, -1).join(", ") + " or " + names[names.length - 1] : names.join("");
  }

  // "loading", "ready" (waiting to start), "playing", "away" (held while
  // the player looked away), "over", or "failed".
  let state = "loading";
  let gameStage = "playing";  // what the game last said it was doing
  let game = null;            // the game's Module; a new one for every game
  let startWhenReady = false;
  const keysDown = new Set(); // key codes passed on to the game as held
  const keysTaken = new Set();// key codes whose key-down the page took for itself
  let screenBox = null;
  let canvas = null;

  // ---- The field, as large as the window lets it be, keeping its 4:3.

  // The field and the line below it, centred together in the stage.
  function fit() {
    if (!screenBox) {
      return;
    }
    const box = getComputedStyle(fieldBox);
    const line = getComputedStyle(message);
    const across = stage.clientWidth - parseFloat(box.paddingLeft) - parseFloat(box.paddingRight);
    const down = stage.clientHeight - parseFloat(box.paddingTop) - parseFloat(box.paddingBottom)
      - message.offsetHeight - parseFloat(line.marginTop) - parseFloat(line.marginBottom);
    // A whole number of the screen's own pixels to a field pixel, so that
    // every line of the trail is as wide as every other; where not even
    // two fit, as large as fits.
    const pixel = window.devicePixelRatio || 1;
    let scale = Math.max(0, Math.min(across / FIELD_W, down / FIELD_H));
    const whole = Math.floor(scale * pixel);
    if (whole >= 2) {
      scale = whole / pixel;
    }
    screenBox.style.width = FIELD_W * scale + "px";
    screenBox.style.height = FIELD_H * scale + "px";
  }

  // ---- The line below the field.

  function tell(text, offer) {
    message.replaceChildren(document.createTextNode(text));
    if (offer) {
      const again = document.createElement("button");
      again.type = "button";
      again.textContent = offer;
      again.addEventListener("click", proceed);
      message.appendChild(document.createTextNode(" "));
      message.appendChild(again);
    }
    fit();      // a message longer than the room kept for it takes from the field
  }

  function cannotRun(why) {
    state = "failed";
    tell(why + " Snarvel cannot run here.");
  }

  // ---- The game.

  // A game, loaded but not started: its main runs when the player says so.
  function load() {
    game = null;
    const loading = createSnarvel({
      canvas: canvas,
      print: function () {},
      printErr: function () {},
      onExit: over,
      onStage: function (now) {
        gameStage = now;
        if (state === "playing") {
          tell(STAGE_WORDS[gameStage]());
        }
      },
      onAbort: function () {
        cannotRun("The game stopped with an error.");
      },
    });
    loading.then(function (module) {
      if (state === "failed") {
        return;
      }
      game = module;
      if (state === "loading") {
        state = "ready";
        tell("Press a key, tap, or press a pad button to play.");
        watchPads();
      }
      if (startWhenReady) {
        start();
      }
    }, function () {
      cannotRun("This browser could not start the game's WebAssembly.");
    });
  }

  function start() {
    startWhenReady = false;
    state = "playing";
    gameStage = "playing";
    tell("");
    // A focused button (Play again) would take Space or Return for itself.
    if (document.activeElement instanceof HTMLButtonElement) {
      document.activeElement.blur();
    }
    game.callMain([]);
  }

  // The game has handed over: its last wait, or Escape.
  function over() {
    state = "over";
    keysDown.clear();
    tell("The game is over. Press a key, tap, or press a pad button to play again.", "Play again");
    load();
    watchPads();
  }

  // Stops the game where it is, while it plays: paused, crashed or on the
  // score screen it waits for the player anyway, and its line stays.
  // Either way every key it held is let go of in turn: the game takes a
  // press still in its queue as held, then lets it go.
  function away() {
    if (state !== "playing") {
      return;
    }
    for (const keyCode of keysDown) {
      game.layer.keyUpInTurn(keyCode);
    }
    keysDown.clear();
    if (gameStage !== "playing") {
      return;
    }
    game.layer.hold();
    state = "away";
    tell("Held while you were away. Press a key, tap, or press a pad button to go on.");
    watchPads();
  }

  // The player's key, tap or button while the page waits for one.
  function proceed() {
    if (state === "loading" || (state === "over" && game === null)) {
      startWhenReady = true;
    } else if (state === "ready" || state === "over") {
      start();
    } else if (state === "away") {
      state = "playing";
      tell(STAGE_WORDS[gameStage]());
      game.layer.release();
    }
  }

  function waiting() {
    return state === "ready" || state === "away" || state === "over";
  }

  // ---- Keys.

  // With Ctrl, Cmd or Alt, a key is the browser's or the system's shortcut.
  function shortcut(event) {
    return event.ctrlKey || event.metaKey || event.altKey;
  }

  function usesKey(event) {
    return GAME_KEYS.has(event.keyCode) && !shortcut(event);
  }

  function press(keyCode, down) {
    if (down) {
      keysDown.add(keyCode);
    } else if (!keysDown.delete(keyCode)) {
      return;
    }
    game.layer.key(down, keyCode);
  }

  // A key the page takes is its own from its key-down to its key-up: not a
  // scroll, nor a press of a focused button or link.
  function take(event) {
    event.preventDefault();
    keysTaken.add(event.keyCode);
  }

  document.addEventListener("keydown", function (event) {
    document.body.classList.add("keys");
    if (state === "playing") {
      if (usesKey(event)) {
        take(event);
      }
      // The browser's shortcuts stay the browser's; a held key's repeats
      // would toggle the pause, or pass the score screen, at random.
      if (!event.repeat && !shortcut(event)) {
        press(event.keyCode, true);
      }
    } else if (waiting() || state === "loading") {
      if (!event.repeat && !shortcut(event) && !NOT_TO_PLAY.has(event.key) && !/^F\d+$/.test(event.key)) {
        take(event);
        const resuming = state === "away";
        proceed();
        // Escape leaves at once, held or not.
        if (resuming && event.keyCode === ESCAPE) {
          press(ESCAPE, true);
        }
      }
    }
  });

  document.addEventListener("keyup", function (event) {
    if (keysTaken.delete(event.keyCode)) {
      event.preventDefault();
    }
    if (state === "playing" && keysDown.has(event.keyCode)) {
      press(event.keyCode, false);
    }
  });

  // ---- Looking away, and coming back.

  document.addEventListener("visibilitychange", function () {
    if (document.hidden) {
      away();
    }
  });
  window.addEventListener("blur", away);
  window.addEventListener("pagehide", away);
  document.addEventListener("freeze", away);

  // ---- Pads, looked at only while the page waits for the player and
  // shows, and only once a pad has been seen: during a game the game reads
  // its pad itself, once a frame.

  let padWatch = null;
  let padsHeld = null;

  function padButtonsHeld() {
    const held = new Set();
    for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (pad) {
        pad.buttons.forEach(function (b, i) {
          if (b.pressed) {
            held.add(pad.index + ":" + i);
          }
        });
      }
    }
    return held;
  }

  function anyPad() {
    for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (pad) {
        return true;
      }
    }
    return false;
  }

  function watchPads() {
    if (padWatch !== null || !waiting() || document.hidden || !anyPad()) {
      return;
    }
    // A button held when the wait began (the one that ended the game) does
    // not count until it has been let go.
    padsHeld = padButtonsHeld();
    padWatch = setInterval(function () {
      const held = padButtonsHeld();
      let pressed = false;
      for (const b of held) {
        pressed = pressed || !padsHeld.has(b);
      }
      padsHeld = held;
      if (pressed && waiting()) {
        proceed();
      }
      if (!waiting() || document.hidden || !anyPad()) {
        clearInterval(padWatch);
        padWatch = null;
      }
    }, PAD_LOOK_MS);
  }

  // A browser shows a pad to the page only once one of its buttons is
  // pressed: that press is the player's.
  window.addEventListener("gamepadconnected", function () {
    if (waiting()) {
      proceed();
    }
    watchPads();
  });
  document.addEventListener("visibilitychange", watchPads);

  // ---- Taps and clicks: while the page waits, anywhere plays.

  document.addEventListener("pointerdown", function (event) {
    if (waiting() || state === "loading") {
      if (event.target.closest("button") === null || event.target.closest("#touch") !== null) {
        event.preventDefault();
        proceed();
      }
    }
  });

  // ---- A touch screen's controls, for the game only while it plays.

  function touchControls() {
    if (navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches) {
      document.body.classList.add("touch");
    }
    if (matchMedia("(any-pointer: fine)").matches || !document.body.classList.contains("touch")) {
      document.body.classList.add("keys");
    }

    // The d-pad is one control: the direction is where the thumb is,
    // from its middle, and follows the thumb as it rolls.
    const dpad = document.getElementById("dpad");
    let dpadPointer = null;
    let dpadArrow = null;     // the arrow held: up, left, down or right
    function aim(arrow) {
      if (arrow === dpadArrow) {
        return;
      }
      if (dpadArrow !== null) {
        dpad.querySelector("." + dpadArrow).classList.remove("held");
        press(KEYS[dpadArrow], false);
      }
      dpadArrow = arrow;
      if (arrow !== null) {
        dpad.querySelector("." + arrow).classList.add("held");
        press(KEYS[arrow], true);
      }
    }
    function direction(event) {
      const r = dpad.getBoundingClientRect();
      const dx = event.clientX - (r.left + r.width / 2), dy = event.clientY - (r.top + r.height / 2);
      if (Math.hypot(dx, dy) < r.width * 0.12) {
        return dpadArrow;     // the middle keeps what is held
      }
      if (Math.abs(dx) > Math.abs(dy)) {
        return dx < 0 ? "left" : "right";
      }
      return dy < 0 ? "up" : "down";
    }
    dpad.addEventListener("pointerdown", function (event) {
      event.preventDefault();
      if (state !== "playing" || dpadPointer !== null) {
        return;
      }
      dpadPointer = event.pointerId;
      dpad.setPointerCapture(event.pointerId);
      aim(direction(event));
    });
    dpad.addEventListener("pointermove", function (event) {
      if (event.pointerId === dpadPointer && state === "playing") {
        aim(direction(event));
      }
    });
    function letGo(event) {
      if (event.pointerId === dpadPointer) {
        dpadPointer = null;
        if (state === "playing") {
          aim(null);
        }
        dpadArrow = null;
        for (const arrow of dpad.querySelectorAll(".held")) {
          arrow.classList.remove("held");
        }
      }
    }
    dpad.addEventListener("pointerup", letGo);
    dpad.addEventListener("pointercancel", letGo);

    // Pause and End hold their key while touched, as a pad's button is held.
    for (const button of document.querySelectorAll("#menu button")) {
      const keyCode = KEYS[button.dataset.control];
      let held = false;
      const down = function (event) {
        event.preventDefault();
        if (state === "playing" && !held) {
          held = true;
          button.classList.add("held");
          press(keyCode, true);
        }
      };
      const up = function (event) {
        event.preventDefault();
        if (held) {
          held = false;
          button.classList.remove("held");
          if (state === "playing") {
            press(keyCode, false);
          }
        }
      };
      button.addEventListener("pointerdown", down);
      button.addEventListener("pointerup", up);
      button.addEventListener("pointercancel", up);
      button.addEventListener("pointerleave", up);
    }
    for (const control of document.querySelectorAll("#touch, #touch *")) {
      control.addEventListener("contextmenu", function (event) { event.preventDefault(); });
    }
  }

  // ---- The page.

  function begin() {
    screenBox = document.createElement("div");
    screenBox.id = "screen";
    canvas = document.createElement("canvas");
    canvas.width = FIELD_W;
    canvas.height = FIELD_H;
    canvas.tabIndex = 0;
    canvas.setAttribute("role", "img");
    canvas.setAttribute("aria-label", "Snarvel's playing field");
    canvas.addEventListener("contextmenu", function (event) { event.preventDefault(); });
    // The game writes a few pixels at a time and readers (the tests, a screenshot) read the
    // whole canvas back: a canvas kept in memory does both without a trip through the GPU.
    canvas.getContext("2d", { willReadFrequently: true });
    screenBox.appendChild(canvas);
    fieldBox.appendChild(screenBox);
    fit();

    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
      cannotRun("This browser does not run WebAssembly.");
      return;
    }
    const script = document.createElement("script");
    script.src = "snarvel.js";
    script.onerror = function () {
      cannotRun("The game's files could not be loaded.");
    };
    script.onload = load;
    document.body.appendChild(script);
  }

  window.addEventListener("resize", fit);
  touchControls();
  begin();
})();
