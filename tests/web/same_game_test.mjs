// Same game, same numbers: the headless runner compiled for the browser's machine (WebAssembly
// under Node.js, on the same core as the page) plays scripted games to the byte-identical state
// at every tick, state dumps, screen dumps, text screens, speaker logs and exit statuses of the
// native runner, plays every golden replay to the state it recorded at each of its ticks, and
// each runner's replays verify on the other.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {test} from "node:test";

import {freshFolder, repoDir, runRunner, runRunnerAsync} from "./support.mjs";

const out = freshFolder("same-game");

// The script's own number source (xorshift), apart from the game's generator.
function numbers(seed) {
  let state = BigInt(seed) * 0x9E3779B97F4A7C15n + 1n;
  const mask = (1n << 64n) - 1n;
  return (n) => {
    state ^= (state << 13n) & mask;
    state ^= state >> 7n;
    state ^= (state << 17n) & mask;
    return Number(state % BigInt(n));
  };
}

const playKeys = ["kp4", "kp6", "kp8", "kp5", "kp0", "space", "space", "kpplus", "enter", "1", "3",
                  "2", "tab", "c", "c", "b", "left", "right", "up", "u", "t", "esc"];

// Leaves the intro, sets the title's options, starts a game, then presses keys at random with
// Shift keys held now and then; from `endTick` on the boss key ends the program.
function randomPlay(seed, {titleKeys, endTick}) {
  const below = numbers(seed);
  const lines = ["20 press space"];
  let tick = 40;
  for (const key of titleKeys) {
    lines.push(`${tick} press ${key}`);
    tick += 10;
  }
  for (tick += 20; tick < endTick; ++tick) {
    if (below(3) !== 0) continue;
    let key = playKeys[below(playKeys.length)];
    if (key === "esc" && below(8) !== 0) key = "space";
    if (key === "t" && below(4) !== 0) key = "kp8";
    if (below(5) === 0) {
      lines.push(`${tick} down ${key}`, `${tick + 1 + below(20)} up ${key}`);
    } else {
      lines.push(`${tick} press ${key}`);
    }
    if (below(40) === 0) {
      const shift = below(2) ? "lshift" : "rshift";
      lines.push(`${tick} down ${shift}`, `${tick + 5 + below(30)} up ${shift}`);
    }
  }
  lines.push(`${endTick} down ctrl`, `${endTick + 2} press esc`);
  // Scripts list their events in tick order.
  return lines.map((line, index) => ({line, index, tick: Number(line.split(" ")[0])}))
      .sort((a, b) => a.tick - b.tick || a.index - b.index)
      .map((entry) => entry.line).join("\n") + "\n";
}

// Each case: a script, a seed, where to stop and which outputs to take at which ticks.
const cases = [
  {name: "one player, sound on", seed: 11, script: randomPlay(1, {titleKeys: ["t", "s", "s", "s", "space"], endTick: 5000}),
   until: 6000, at: [300, 1500, 3000, 4999]},
  {name: "two players taking turns", seed: 12, script: randomPlay(2, {titleKeys: ["t", "s", "s", "space"], endTick: 5000}),
   until: 6000, at: [500, 2500, 4500]},
  {name: "both at once from level 5", seed: 13, script: randomPlay(3, {titleKeys: ["t", "s", "5"], endTick: 5000}),
   until: 6000, at: [400, 2000, 4000]},
  {name: "duel with a brake", seed: 14, script: randomPlay(4, {titleKeys: ["t", "b", "b", "space"], endTick: 4000}),
   until: 5000, at: [700, 3000]},
  {name: "a long game on level 9, stopped while playing", seed: 15,
   script: randomPlay(5, {titleKeys: ["t", "s", "s", "s", "9"], endTick: 20000}), until: 12000,
   at: [6000, 11999]},
  {name: "the intro, the title and Esc", seed: 16, script: "30 press enter\n200 press esc\n",
   until: 1000, at: [10, 100, 250]},
];

for (const testCase of cases) {
  test(`the web core plays "${testCase.name}" as the native one`, () => {
    const folder = freshFolder(`same-game/${testCase.name.replace(/[^a-z0-9]+/gi, "-")}`);
    const script = path.join(folder, "script.txt");
    fs.writeFileSync(script, testCase.script);
    const results = {};
    for (const side of ["native", "web"]) {
      const sideFolder = path.join(folder, side);
      fs.mkdirSync(sideFolder);
      const args = ["--seed", String(testCase.seed), "--script", script, "--until-tick",
                    String(testCase.until), "--speaker-log", path.join(sideFolder, "speaker.txt"),
                    "--state-trace", path.join(sideFolder, "state-trace.json")];
      for (const tick of testCase.at) {
        args.push("--state-at", `${tick}:${path.join(sideFolder, `state-${tick}.json`)}`,
                  "--screen-dump", `${tick}:${path.join(sideFolder, `screen-${tick}.bin`)}`,
                  "--text-at", `${tick}:${path.join(sideFolder, `text-${tick}.txt`)}`);
      }
      const run = runRunner(args, {node: side === "web"});
      results[side] = {status: run.status, files: fs.readdirSync(sideFolder).sort()};
      assert.ok(run.status === 0 || run.status === 3, `${side}: status ${run.status}\n${run.stderr}`);
    }
    assert.equal(results.web.status, results.native.status, "the same exit status");
    assert.deepEqual(results.web.files, results.native.files, "the same outputs");
    for (const file of results.native.files) {
      const native = fs.readFileSync(path.join(folder, "native", file));
      const web = fs.readFileSync(path.join(folder, "web", file));
      assert.ok(native.equals(web), `${file} differs`);
    }
    // The traces (the records at every tick) are large; kept only when they differ.
    for (const side of ["native", "web"]) fs.rmSync(path.join(folder, side, "state-trace.json"));
    const speaker = fs.readFileSync(path.join(folder, "native", "speaker.txt"), "utf8");
    const lastState = JSON.parse(fs.readFileSync(
        path.join(folder, "native", `state-${testCase.at.at(-1)}.json`), "utf8"));
    console.log(`${testCase.name}: exit status ${results.native.status}, ` +
                `${speaker.split("\n").length - 1} speaker events, scores ` +
                `${lastState.GameState.Players.map((p) => p.Score).join("/")}, ` +
                `${results.native.files.length} files identical`);
  });
}

// Each side's replays play back on the other to the points, level and state hash they recorded.
test("replays recorded by either runner verify on the other", () => {
  const folder = freshFolder("same-game/replays");
  const script = path.join(folder, "script.txt");
  fs.writeFileSync(script, randomPlay(6, {titleKeys: ["t", "s", "space"], endTick: 3000}));
  for (const [recorder, verifier] of [["native", "web"], ["web", "native"]]) {
    const replay = path.join(folder, `${recorder}.kxr`);
    const record = runRunner(["--seed", "21", "--script", script, "--until-tick", "3500",
                              "--record", replay], {node: recorder === "web"});
    assert.ok(record.status === 0 || record.status === 3, record.stderr);
    const verify = runRunner(["--replay", replay, "--verify"], {node: verifier === "web"});
    assert.equal(verify.status, 0, `${recorder}'s replay on ${verifier}: ${verify.stderr}`);
  }
});

// The golden replays the native builds verify: the web core plays each one to the state hash it
// recorded at every tick and to its final points, levels and state. They run a few at a time.
const goldenFolder = path.join(repoDir, "tests/replays");
const goldenReplays = fs.readdirSync(goldenFolder).filter((name) => name.endsWith(".kxr")).sort();

test("the web core plays every golden replay tick by tick as recorded", {
  concurrency: Math.max(1, Math.min(4, os.availableParallelism() - 1)),
}, async (t) => {
  assert.ok(goldenReplays.length > 0, `no golden replays in ${goldenFolder}`);
  await Promise.all(goldenReplays.map((name) => t.test(name, async () => {
    const run = await runRunnerAsync(["--replay", path.join(goldenFolder, name), "--verify"],
                                     {node: true});
    assert.equal(run.status, 0, `${name} on the web core:\n${run.stdout}${run.stderr}`);
    assert.match(run.stdout, /: verified \(/);
  })));
});

// A fault the golden check must catch: a replay whose recorded end is not the game's.
test("a golden replay with another recorded state fails on the web core", async () => {
  const folder = freshFolder("same-game/golden-altered");
  const original = fs.readFileSync(path.join(goldenFolder, goldenReplays[0]), "latin1");
  const altered = original.replace(/^state hash: ([0-9a-f])/m,
                                   (line, digit) => line.slice(0, -1) + (digit === "0" ? "1" : "0"));
  assert.notEqual(altered, original, "the header names a state hash");
  const replay = path.join(folder, goldenReplays[0]);
  fs.writeFileSync(replay, altered, "latin1");
  const run = await runRunnerAsync(["--replay", replay, "--verify"], {node: true});
  assert.equal(run.status, 1, run.stdout + run.stderr);
  assert.match(run.stdout + run.stderr, /MISMATCH/);
});

// A fault the comparison must catch: another seed gives another game.
test("the comparison tells two different games apart", () => {
  const folder = freshFolder("same-game/different-seeds");
  const script = path.join(folder, "script.txt");
  fs.writeFileSync(script, randomPlay(1, {titleKeys: ["t", "space"], endTick: 1500}));
  const dumps = [1, 2].map((seed) => {
    const file = path.join(folder, `state-${seed}.json`);
    runRunner(["--seed", String(seed), "--script", script, "--until-tick", "2000", "--state-at",
               `1400:${file}`], {node: true});
    return fs.readFileSync(file);
  });
  assert.ok(!dumps[0].equals(dumps[1]));
});
