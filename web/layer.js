// The JavaScript half of the browser's SDL layer (web/sdl_web.cpp), put on
// the game's Module before anything of the game runs.  The page reaches the
// game only through these:
//
//   Module.layer.key(down, keyCode)   a key of the page going down or up,
//                                     which the game numbers as the
//                                     browser does (web/keys.txt)
//   Module.layer.keyUpInTurn(keyCode) a key going up that the game lets go
//                                     of only when it takes the key-up: for
//                                     keys held as the page holds the game
//   Module.layer.hold()               the page stops the game where it is
//   Module.layer.release()            ... and lets it go on
//   Module.layer.held()               whether it is held now
//
// The game's clock (SDL_GetTicks) is performance.now's, which no setting of
// the system's clock moves, less every moment the game was held; its
// SDL_Delay does not end while it is held.  The pad is the first one the
// browser lists, read when the game asks (once a frame); as it was when
// the game was held, at the first read after: a press the game had not yet
// read when the page hid is not lost.
Module["layer"] = (function () {
  let started = null;
  let heldSince = null;
  let heldFor = 0;
  let wake = [];
  let lastIndex = -1;
  let lastStamp = 0;
  let padAtHold = null;       // the pad as it was as the game was held

  function firstPad() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (let i = 0; i < pads.length; i++) {
      if (pads[i] && pads[i].connected !== false) {
        return pads[i];
      }
    }
    return null;
  }

  // A pad's buttons and axes as they are now, kept.
  function snapshot() {
    const pad = firstPad();
    if (pad === null) {
      return null;
    }
    return {
      index: pad.index,
      timestamp: pad.timestamp,
      buttons: Array.from(pad.buttons, function (b) { return { pressed: b.pressed }; }),
      axes: Array.from(pad.axes),
    };
  }

  function clock() {
    return performance.now() - heldFor - (heldSince === null ? 0 : performance.now() - heldSince);
  }

  return {
    start: function () {
      started = clock();
    },
    now: function () {
      return started === null ? 0 : Math.max(0, Math.floor(clock() - started));
    },
    // Ends once `ms` of the game's time have passed: time held does not count.
    sleep: function (ms) {
      const until = clock() + ms;
      return new Promise(function (resolve) {
        function check() {
          if (heldSince !== null) {
            wake.push(check);
            return;
          }
          const left = until - clock();
          if (left > 0) {
            setTimeout(check, left);
          } else {
            resolve();
          }
        }
        setTimeout(check, ms);
      });
    },
    hold: function () {
      if (heldSince === null) {
        heldSince = performance.now();
        padAtHold = snapshot();
      }
    },
    release: function () {
      if (heldSince !== null) {
        heldFor += performance.now() - heldSince;
        heldSince = null;
        const waiting = wake;
        wake = [];
        for (const check of waiting) {
          check();
        }
      }
    },
    held: function () {
      return heldSince !== null;
    },
    key: function (down, keyCode) {
      Module["_web_key"](down ? 1 : 0, keyCode);
    },
    keyUpInTurn: function (keyCode) {
      Module["_web_key_up_in_turn"](keyCode);
    },
    // The pad as it is now, or undefined when it is as it was last asked
    // (a pad's timestamp moves whenever anything on it does); null with no pad.
    pad: function () {
      if (padAtHold !== null && heldSince === null) {
        const atHold = padAtHold;
        padAtHold = null;
        lastIndex = -1;     // the next read takes the pad as it is now
        return atHold;
      }
      const pad = firstPad();
      if (pad === null) {
        lastIndex = -1;
        return null;
      }
      if (pad.index === lastIndex && pad.timestamp === lastStamp && pad.timestamp) {
        return undefined;
      }
      lastIndex = pad.index;
      lastStamp = pad.timestamp;
      return pad;
    },
  };
})();
