#!/usr/bin/env python3
"""Starts the game on damaged saves, one case a data folder, and tabulates what a player meets.

A career is played first (the bot, so the save has progress and a last good copy); each case
copies its folder, damages the database there and starts the game headless. For each case:
crash (a signal), hang (no exit in 60 s), lock-out (the start fails), the damaged file kept
(".bad"), a message naming the damage (the log), the exit status, and whether the progress the
good copy held is still there. A second start on the same folder must come up as well. The folder's other files (settings,
services, remote values, scratch and side files) get the same treatment.

  bench/persistence/bad_saves.py build/default/bin/dumbbell-dash [--jobs 4]
"""
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

VALUES = ["0", "-1", "NULL", "'x'", "1.5", "1e308", "x'00ff'", "2147483648", "-9223372036854775808", "''"]
PLAYER_COLUMNS = ["Level", "Stage", "Coin", "HighScore", "SelectedCharacterId",
                  "UpgradeType1Level", "UpgradeType2Level", "UpgradeType3Level"]


def sql_case(statements, good=True):
    return ("sql", statements, good)


def cases():
    out = {}
    for column in PLAYER_COLUMNS:
        for value in VALUES:
            out[f"PlayerDetail.{column} = {value}"] = sql_case(f"UPDATE PlayerDetail SET {column} = {value}")
    for column in ["Coin", "Level"]:
        for value in ["NULL", "'x'", "-5"]:
            out[f"PlayerDetail.{column} = {value}, no good copy"] = sql_case(
                f"UPDATE PlayerDetail SET {column} = {value}", good=False)
    for column in ["WinStreak", "LevelDifficulty", "TotalGamesCount"]:
        for value in ["-1", "'x'", "1e30"]:
            out[f"PlayerAnalytics.{column} = {value}"] = sql_case(f"UPDATE PlayerAnalytics SET {column} = {value}")
    for value in ["-1", "'x'", "1e30"]:
        out[f"LoginTime.Time = {value}"] = sql_case(f"UPDATE LoginTime SET Time = {value}")
        out[f"LevelAnalytics.StartCount = {value}"] = sql_case(f"UPDATE LevelAnalytics SET StartCount = {value}")
    for table in ["PlayerDetail", "PlayerAnalytics", "LoginTime", "LevelAnalytics"]:
        out[f"no {table} rows"] = sql_case(f"DELETE FROM {table}")
    out["no PlayerDetail rows, no good copy"] = sql_case("DELETE FROM PlayerDetail", good=False)
    for table in ["PlayerAnalytics", "LoginTime", "LevelAnalytics", "ShopItem", "PlayerDetail", "Level", "GameTheme"]:
        out[f"table {table} dropped"] = sql_case(f"DROP TABLE {table}")
    for table in ["Level", "Stage", "PlatformDetail", "GameTheme", "ShopItem", "AiDifficulty", "Upgrade", "GameData"]:
        out[f"every {table} row lost"] = sql_case(f"DELETE FROM {table}")
    out["level 3 lost"] = sql_case("DELETE FROM Level WHERE Id = 3")
    out["no colour worn"] = sql_case("UPDATE ShopItem SET IsSelected = 0 WHERE ShopItemType = 1")
    out["two heads worn"] = sql_case("UPDATE ShopItem SET IsSelected = 1 WHERE ShopItemType = 2")
    out["a floor's bridges junk"] = sql_case("UPDATE PlatformDetail SET BridgeDetails = 'junk' WHERE Id = 2")
    out["a theme's colours junk"] = sql_case("UPDATE GameTheme SET WallColor = 'junk'")
    out["game data version junk"] = sql_case("UPDATE GameData SET DBVersion = 'x'")
    for name, damage in [("truncated to a third", "truncate"), ("empty", "empty"), ("junk bytes", "junk"),
                         ("a folder", "folder"), ("junk in a page", "page"), ("another app's database", "other"),
                         ("a stale journal beside it", "journal"), ("good copy damaged too", "both"),
                         ("only a good copy left", "gone"), ("good copy junk, save sound", "goodjunk"),
                         ("a log left by a kill, its index gone", "walnoindex")]:
        out[f"file: {name}"] = ("file", damage, True)
    # The folder's other files: the settings store, the services' and remote values' files, the
    # scratch and side files the game writes beside the save.
    for name in ["settings.json", "services.json", "remote_config.json"]:
        for how in ["junk", "empty", "array", "folder", "fifo", "zero", "nested", "keys", "huge", "utf8", "dangling"]:
            out[f"{name}: {how}"] = ("other", (name, how), True)
    for key, value in [("Analytics_Level_Number", "-2147483648"), ("Analytics_Level_Number", "2147483647"),
                       ("Analytics_Boss_Number", "2147483647"), ("Analytics_Bonus_Number", "2147483647"),
                       ("Analytics_Playing_Level", "-7"), ("Analytics_Playing_Time", "-1"),
                       ("LEVEL_NUMBER_FOR_LAST_REWARD", "2147483647"), ("is_muted", '"yes"'),
                       ("last_weekly_achievement", '"abc"'), ("last_weekly_achievement_time", '"9223372036854775807"'),
                       ("last_weekly_achievement_time", '"-9223372036854775808"'), ("RATE_DIALOG_SHOW_TIME", "1e308"),
                       ("language", '"klingon"'), ("first_race_hints", "-1"), ("IsFirstTime", "null")]:
        out[f"settings.json: {key} = {value}"] = ("other", ("settings.json", ("value", key, value)), True)
    for key, value in [("PlayerDetail_Level_1_=_Id_1_equal", "50000"), ("PlayerDetail_Coin_1_=_Id_1_equal", "-1"),
                       ("PlayerDetail_Coin_1_=_Id_1_equal", "1e30"), ("PlayerDetail_SelectedCharacterId_1_=_Id_1_equal", "99"),
                       ("a_b_c_d_e_f_g", "1"), ("x" * 100000, "1"), ("\u001b[2J\u0000", "1")]:
        out[f"remote_config.json: {key[:24]} = {value}"] = ("other", ("remote_config.json", ("value", key, value)), True)
    for name, how in [("database_temp.db", "folder"), ("database_temp.db", "junk"), ("database.db.good", "folder"),
                      ("database.db.partial", "junk"), ("logs", "junk"), ("analytics", "junk"),
                      ("analytics/metrics.jsonl", "folder"), ("analytics/insights.jsonl", "huge"), (".lock", "folder"),
                      ("database.db-wal", "junk"), ("database.db-shm", "junk"), ("database.db-journal", "folder"),
                      ("database_temp.db.partial", "full"), ("logs", "file"), ("analytics", "file")]:
        out[f"{name}: {how}"] = ("other", (name, how), True)
    # A disk that is already full at the start (a small file system of its own: needs root).
    if os.geteuid() == 0 and shutil.which("unshare"):
        out["full disk at the start"] = ("full", "none", True)
        out["full disk, a log left by a kill, its index gone"] = ("full", "walnoindex", True)
    return out


def damage_other(folder, name, how):
    path = os.path.join(folder, name)
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(how, tuple):
        _, key, value = how
        text = open(os.path.join(folder, "settings.json.kept")).read() if name == "settings.json" else "{}"
        body = text.strip().rstrip("}").rstrip()
        sep = "," if body.rstrip().endswith(("\"", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "]", "}", "e", "l")) \
            and body != "{" else ""
        open(path, "w").write(f'{body}{sep} "{key}": {value}}}')
    elif how == "junk":
        open(path, "wb").write(b"\x00\xff the disk put something else here \x1b[31m" * 20)
    elif how == "empty":
        open(path, "wb").close()
    elif how == "array":
        open(path, "w").write("[1, 2, 3]")
    elif how == "folder":
        os.makedirs(os.path.join(path, "inside"))
        open(os.path.join(path, "inside", "x"), "w").write("x")
    elif how == "fifo":
        os.mkfifo(path)
    elif how == "zero":
        os.symlink("/dev/zero", path)
    elif how == "nested":
        open(path, "w").write('{"k": ' + "[" * 70000 + "]" * 70000 + "}")
    elif how == "keys":
        open(path, "w").write("{" + ",".join(f'"k{i}": {i}' for i in range(100000)) + "}")
    elif how == "huge":
        with open(path, "wb") as f:
            f.write(b'{"k": "' + b"a" * (40 << 20) + b'"}')
    elif how == "utf8":
        open(path, "wb").write(b'{"k": "\xc3\x28\xa0\xa1"}')
    elif how == "dangling":
        os.symlink(os.path.join(folder, "nowhere", "at-all"), path)
    elif how == "full":
        os.symlink("/dev/full", path)
    elif how == "file":
        open(path, "w").write("a file where the game keeps a folder")


def damage_file(folder, how):
    save = os.path.join(folder, "database.db")
    good = save + ".good"
    if how == "truncate":
        os.truncate(save, os.path.getsize(save) // 3)
    elif how == "empty":
        open(save, "wb").close()
    elif how == "junk":
        open(save, "wb").write(b"the phone wrote a photo here" * 10)
    elif how == "folder":
        os.remove(save)
        os.makedirs(os.path.join(save, "inside"))
    elif how == "page":
        with open(save, "r+b") as f:
            f.seek(4096 * 3 + 8)
            f.write(b"\xab" * 300)
    elif how == "other":
        os.remove(save)
        sqlite3.connect(save).execute("CREATE TABLE Notes (Id integer primary key, Text varchar)").connection.close()
    elif how == "journal":
        open(save + "-journal", "wb").write(b"\xd9\xd5\x05\xf9\x20\xa1\x63\xd7" + b"\x00" * 504)
    elif how == "both":
        open(save, "wb").write(b"junk")
        open(good, "wb").write(b"junk too")
    elif how == "gone":
        os.remove(save)
    elif how == "goodjunk":
        open(good, "wb").write(b"junk")
    elif how == "walnoindex":
        # Coins committed into the log, then the files as a kill leaves them, without the index.
        con = sqlite3.connect(save)
        con.execute("PRAGMA journal_mode = WAL")
        con.execute("UPDATE PlayerDetail SET Coin = Coin + 7")
        con.commit()
        shutil.copy(save, save + ".killed")
        shutil.copy(save + "-wal", save + ".killed-wal")
        con.close()
        os.replace(save + ".killed", save)
        os.replace(save + ".killed-wal", save + "-wal")


def progress(db):
    try:
        con = sqlite3.connect(f"file:{db}?mode=ro", uri=True)
        row = con.execute("SELECT Level, Stage, Coin FROM PlayerDetail WHERE Id = 1").fetchone()
        con.close()
        return tuple(int(v) for v in row) if row else None
    except Exception:
        return None


def start(binary, folder, full_disk=False):
    command = [binary, "--headless", "--seconds", "3", "--seed", "1", "--data-dir", folder]
    if full_disk:
        # The folder goes onto a 2 MB file system whose free space is filled first; it comes back
        # once the game has ended, with the space freed.
        disk = folder + ".disk"
        os.makedirs(disk)
        script = (f'mount -t tmpfs -o size=2m tmpfs "{disk}" && cp -a "{folder}/." "{disk}/" && '
                  f'(dd if=/dev/zero of="{disk}/filler" bs=4k 2>/dev/null; true) && '
                  f'"$@"; status=$?; rm -f "{disk}/filler"; rm -rf "{folder}" && mkdir "{folder}" && cp -a "{disk}/." "{folder}/"; '
                  f'exit $status')
        command = ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh"] + command[:-1] + [disk]
    try:
        p = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
        return p.returncode, p.stderr.decode(errors="replace")
    except subprocess.TimeoutExpired:
        return "hang", ""


def run_case(binary, career, name, case):
    kind, what, keep_good = case
    folder = tempfile.mkdtemp(prefix="dd-bad-save-")
    shutil.copytree(career, folder, dirs_exist_ok=True)
    good_before = progress(os.path.join(folder, "database.db.good"))
    if os.path.exists(os.path.join(folder, "settings.json")):
        shutil.copy(os.path.join(folder, "settings.json"), os.path.join(folder, "settings.json.kept"))
    if not keep_good:
        os.remove(os.path.join(folder, "database.db.good"))
    saved = progress(os.path.join(folder, "database.db"))
    if kind == "sql":
        con = sqlite3.connect(os.path.join(folder, "database.db"))
        con.executescript(what)
        con.close()
    elif kind == "other":
        damage_other(folder, *what)
    elif what != "none":
        damage_file(folder, what)
    status, err = start(binary, folder, full_disk=kind == "full")
    second, _ = start(binary, folder) if status != "hang" else ("-", "")
    log = open(os.path.join(folder, "logs", "game.log"), errors="replace").read() if os.path.exists(
        os.path.join(folder, "logs", "game.log")) else ""
    new_log = log.split("Dumbbell Dash starting")[-2] if log.count("Dumbbell Dash starting") >= 2 else log
    # The log file, and stderr for what comes before there is one (settings, the folder's lock).
    new_log += err
    message = any(w in new_log for w in ("damaged", "Stored content", "no statistics row", "no player row",
                                         "brought back", "had lost", "not the game's database", "moved aside",
                                         "set aside", "refused", "not a plain file", "not a whole number",
                                         "skipped", "outside", "cannot hold", "could not", "is not", "not a file",
                                         "no remote values", "holds", "reads as", "not being saved",
                                         "not a folder", "played into the save"))
    # Kept: moved aside, or (a file the game only refuses) left where it was.
    kept = any(".bad" in f or f.endswith(".stale") for f in os.listdir(folder)) or (
        kind == "other" and os.path.lexists(os.path.join(folder, what[0])))
    after = progress(os.path.join(folder, "database.db"))
    crash = isinstance(status, int) and status < 0
    row = {"case": name, "exit": status, "second": second, "crash": crash, "hang": status == "hang",
           "lockout": status not in (0, "hang") and not crash, "kept": kept, "message": message,
           "progress": f"{good_before} -> {after}"}
    # The cases that leave the player's row alone keep every coin it held.
    untouched = kind in ("other", "full") or what == "walnoindex"
    row["lost"] = bool(untouched and saved and (not after or after[2] < saved[2]))
    shutil.rmtree(folder, ignore_errors=True)
    shutil.rmtree(folder + ".disk", ignore_errors=True)
    return row


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("binary")
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    career = tempfile.mkdtemp(prefix="dd-bad-save-career-")
    try:
        open(os.path.join(career, "services.json"), "w").write('{"ads": {"consent": "not_applicable"}}')
        subprocess.run([a.binary, "--headless", "--autoplay", "--seconds", "400", "--seed", "7", "--data-dir", career],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with ThreadPoolExecutor(a.jobs) as pool:
            rows = list(pool.map(lambda kv: run_case(a.binary, career, *kv), cases().items()))
    finally:
        shutil.rmtree(career, ignore_errors=True)
    print(f"{'case':48} exit 2nd crash hang lock-out kept message  progress (good copy -> after)")
    for r in rows:
        print(f"{r['case']:48} {str(r['exit']):4} {str(r['second']):3} {'yes' if r['crash'] else 'no':5} "
              f"{'yes' if r['hang'] else 'no':4} {'yes' if r['lockout'] else 'no':8} {'yes' if r['kept'] else 'no':4} "
              f"{'yes' if r['message'] else 'no':8} {r['progress']}")
    bad = [r for r in rows if r["crash"] or r["hang"] or r["lockout"] or r["lost"] or r["second"] not in (0,)]
    print(f"{len(rows)} cases: {sum(r['crash'] for r in rows)} crashes, {sum(r['hang'] for r in rows)} hangs, "
          f"{sum(r['lockout'] for r in rows)} lock-outs, {sum(r['kept'] for r in rows)} damaged files kept, "
          f"{sum(r['message'] for r in rows)} with a message, {sum(r['lost'] for r in rows)} with coins lost")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
