// Touch controls: buttons that stand for the PC's keys, shown once the page is used by touch. A
// button held is the key held (the game repeats it as a PC keyboard does); a tap on the picture
// is a press of the space bar; the phone's own keyboard types names.
"use strict";

(() => {
  // [label, KeyboardEvent.code, KeyboardEvent.key, title, group]
  const buttons = [
    ["◀", "Numpad4", "4", "Drehen links (4); in einer Wiederholung langsamer", "steer"],
    ["▶", "Numpad6", "6", "Drehen rechts (6); in einer Wiederholung schneller", "steer"],
    ["▲", "Numpad8", "8", "Schub (8)", "steer"],
    ["Schild", "ShiftRight", "Shift", "Siegfried (Umschalt rechts)", "steer"],
    ["Feuer", "Space", " ", "Feuer (Leertaste)", "act"],
    ["Bombe", "NumpadAdd", "+", "Bombe (+)", "act"],
    ["Enter", "Enter", "Enter", "Enter: Sprung", "act"],
    ["Esc", "Escape", "Escape", "Esc: Pause, Ende", "act"],
  ];
  for (let digit = 0; digit <= 9; ++digit) {
    buttons.push([String(digit), "Digit" + digit, String(digit), "Stufe " + digit, "title"]);
  }
  buttons.push(["T", "KeyT", "t", "Ton", "title"], ["S", "KeyS", "s", "Spieler", "title"],
               ["B", "KeyB", "b", "Bremse", "title"]);

  // While a replay plays the turning keys change its speed, as the arrow keys do.
  const whileWatching = {Numpad4: ["ArrowLeft", "ArrowLeft"], Numpad6: ["ArrowRight", "ArrowRight"]};
  const sendHeld = (type, code, key) => {
    const watching = document.body.classList.contains("watching") && whileWatching[code];
    if (watching) send(type, ...watching);
    else send(type, code, key);
  };
  const send = (type, code, key) => {
    window.dispatchEvent(new KeyboardEvent(type, {code, key, bubbles: true, cancelable: true}));
  };

  function build() {
    const box = document.getElementById("screen-box");
    const pad = document.createElement("div");
    pad.id = "touch";
    const groups = {};
    for (const name of ["title", "steer", "act"]) {
      groups[name] = document.createElement("div");
      groups[name].className = "touch-group touch-" + name;
      pad.append(groups[name]);
    }
    for (const [label, code, key, title, group] of buttons) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = label;
      button.title = title;
      button.dataset.code = code;
      // Each finger holds its own key until it lifts or slides off the screen.
      let pointer = null;
      const release = (event) => {
        if (event.pointerId !== pointer) return;
        pointer = null;
        button.classList.remove("held");
        sendHeld("keyup", code, key);
      };
      button.addEventListener("pointerdown", (event) => {
        event.preventDefault();
        if (pointer !== null) return;
        pointer = event.pointerId;
        button.setPointerCapture?.(event.pointerId);
        button.classList.add("held");
        sendHeld("keydown", code, key);
      });
      button.addEventListener("pointerup", release);
      button.addEventListener("pointercancel", release);
      button.addEventListener("lostpointercapture", release);
      button.addEventListener("contextmenu", (event) => event.preventDefault());
      groups[group].append(button);
    }

    // The phone's keyboard, for the names in the high-score table: what it types becomes key
    // presses (a physical keyboard's keys reach the game on their own and type nothing here).
    const typing = document.createElement("input");
    typing.id = "touch-typing";
    typing.setAttribute("autocomplete", "off");
    typing.setAttribute("autocapitalize", "off");
    typing.setAttribute("autocorrect", "off");
    typing.setAttribute("spellcheck", "false");
    typing.setAttribute("aria-label", "Name eingeben");
    typing.addEventListener("input", (event) => {
      if (event.inputType === "deleteContentBackward") {
        send("keydown", "Backspace", "Backspace");
        send("keyup", "Backspace", "Backspace");
      } else if (event.data) {
        for (const character of event.data) {
          send("keydown", "KeyA", character);
          send("keyup", "KeyA", character);
        }
      }
      // Kept non-empty so that the next Backspace still reports a deletion.
      typing.value = " ";
    });
    typing.addEventListener("keydown", (event) => {
      // A phone's Enter key: the name is finished and its keyboard goes.
      if (event.key === "Enter" && event.code === "") {
        send("keydown", "Enter", "Enter");
        send("keyup", "Enter", "Enter");
        typing.blur();
      }
    });
    const keyboard = document.createElement("button");
    keyboard.type = "button";
    keyboard.textContent = "⌨";
    keyboard.title = "Tastatur (Name eingeben)";
    keyboard.id = "touch-keyboard";
    keyboard.addEventListener("click", () => {
      typing.value = " ";
      typing.focus();
    });
    groups.title.append(keyboard);
    pad.append(typing);

    // A tap on the picture: the space bar, for the screens that wait for any key.
    const canvas = document.getElementById("screen");
    canvas.addEventListener("pointerdown", (event) => {
      if (event.pointerType !== "touch") return;
      event.preventDefault();
      send("keydown", "Space", " ");
      const up = () => {
        canvas.removeEventListener("pointerup", up);
        canvas.removeEventListener("pointercancel", up);
        send("keyup", "Space", " ");
      };
      canvas.addEventListener("pointerup", up);
      canvas.addEventListener("pointercancel", up);
    });
    box.append(pad);
    document.body.classList.add("touching");
  }

  // Shown on a touch screen from the start, or from the first touch of one that also has a mouse.
  let built = false;
  const show = () => {
    if (built) return;
    built = true;
    build();
  };
  const start = () => {
    if (navigator.maxTouchPoints > 0 && matchMedia("(pointer: coarse)").matches) show();
    else window.addEventListener("touchstart", show, {once: true, passive: true});
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
