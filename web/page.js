// Snarvel's page.  It starts the game at once, with the keyboard's focus
// taken, fits the field to the window, gives a touch screen a d-pad and
// Start and Select that hold the game's buttons while touched, and, when
// the game hands over (its last wait, or Escape), says so and offers
// another game.  It asks the network for nothing but its own files, and
// keeps nothing: no cookies, no storage.
"use strict";

(function () {
  const FIELD_W = 320;
  const FIELD_H = 240;
  const fieldBox = document.getElementById("field");
  const message = document.getElementById("message");
  let screenBox = null;

  // ---- The field, as large as the window lets it be, keeping its 4:3.

  function fit() {
    if (!screenBox) {
      return;
    }
    const scale = Math.min(fieldBox.clientWidth / FIELD_W, fieldBox.clientHeight / FIELD_H);
    screenBox.style.width = Math.floor(FIELD_W * scale) + "px";
    screenBox.style.height = Math.floor(FIELD_H * scale) + "px";
  }

  // ---- What the page has to say: why the game cannot run, or that it is over.

  function tell(text, offer) {
    message.replaceChildren();
    const words = document.createElement("p");
    words.textContent = text;
    message.appendChild(words);
    if (offer) {
      const again = document.createElement("button");
      again.type = "button";
      again.textContent = offer;
      again.addEventListener("click", playAgain);
      words.appendChild(document.createElement("br"));
      words.appendChild(again);
    }
    message.hidden = false;
  }

  function cannotRun(why) {
    tell(why + " Snarvel cannot run here.");
  }

  // Another game: the page afresh, so that nothing of the last one stays.
  function playAgain() {
    location.reload();
  }

  function gameOver() {
    document.body.classList.add("over");
    tell("The game is over. Press a key, tap, or press a gamepad button to play again.", "Play again");
    // A key or a tap anywhere; a gamepad's button, looked for each frame.
    setTimeout(function () {
      document.addEventListener("keydown", playAgain, { once: true });
      message.addEventListener("pointerdown", playAgain, { once: true });
      (function watchPads() {
        const pads = navigator.getGamepads ? navigator.getGamepads() : [];
        for (const pad of pads) {
          if (pad && pad.buttons.some(function (b) { return b.pressed; })) {
            playAgain();
            return;
          }
        }
        requestAnimationFrame(watchPads);
      })();
    }, 500);    // the key that ended the game is not taken for another
  }

  // ---- A touch screen's controls: each holds its key down while touched,
  //      as a pad's button is held while pressed.

  function sendKey(type, keyCode) {
    const event = new KeyboardEvent(type, { bubbles: true, cancelable: true });
    Object.defineProperty(event, "keyCode", { get: function () { return keyCode; } });
    Object.defineProperty(event, "which", { get: function () { return keyCode; } });
    document.dispatchEvent(event);
  }

  function touchControls() {
    if (navigator.maxTouchPoints > 0 || "ontouchstart" in window) {
      document.body.classList.add("touch");
    }
    for (const button of document.querySelectorAll("#touch button")) {
      const keyCode = Number(button.dataset.key);
      let held = false;
      const press = function (event) {
        event.preventDefault();
        if (!held) {
          held = true;
          button.classList.add("held");
          sendKey("keydown", keyCode);
        }
      };
      const release = function (event) {
        event.preventDefault();
        if (held) {
          held = false;
          button.classList.remove("held");
          sendKey("keyup", keyCode);
        }
      };
      button.addEventListener("pointerdown", press);
      button.addEventListener("pointerup", release);
      button.addEventListener("pointercancel", release);
      button.addEventListener("pointerleave", release);
      button.addEventListener("contextmenu", function (event) { event.preventDefault(); });
    }
  }

  // ---- The game.

  function start() {
    if (location.protocol === "file:") {
      cannotRun("This page was opened as a file, and browsers do not load a game's WebAssembly from a file: serve the folder (web/serve.sh does) and open its address.");
      return;
    }
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
      cannotRun("This browser does not run WebAssembly.");
      return;
    }
    screenBox = document.createElement("div");
    screenBox.id = "screen";
    const canvas = document.createElement("canvas");
    canvas.width = FIELD_W;
    canvas.height = FIELD_H;
    canvas.tabIndex = 0;
    canvas.addEventListener("contextmenu", function (event) { event.preventDefault(); });
    // The game writes a few pixels at a time and readers (the tests, a screenshot) read the
    // whole canvas back: a canvas kept in memory does both without a trip through the GPU.
    canvas.getContext("2d", { willReadFrequently: true });
    screenBox.appendChild(canvas);
    fieldBox.appendChild(screenBox);
    fit();
    canvas.focus();

    const script = document.createElement("script");
    script.src = "snarvel.js";
    script.onerror = function () {
      cannotRun("The game's files could not be loaded.");
    };
    script.onload = function () {
      createSnarvel({
        canvas: canvas,
        print: function () {},
        printErr: function () {},
        onExit: gameOver,
        onAbort: function () {
          cannotRun("The game stopped with an error.");
        },
      }).catch(function () {
        cannotRun("This browser could not start the game's WebAssembly.");
      });
    };
    document.body.appendChild(script);
  }

  window.addEventListener("resize", fit);
  touchControls();
  start();
})();
