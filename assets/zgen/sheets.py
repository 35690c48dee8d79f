"""Where every sprite frame lives: the one table of sheets, and the layout rules per theme.

The game loads sheets by name when a scene is built and drops them again (the course keeps at most two
themes' sheets), so a frame is only usable while a sheet holding it is loaded. Every module registers
its frames through the helpers here, and check() proves after generation that each scene finds every
frame it asks for in the sheets it has loaded at that moment.

Patterns use "%s" for the bucket word. BOTH_BUCKETS etc. name bucket subsets; None means all three.
"""
HIGH = ("High",)
LOW = ("Medium", "Small")
THEMES = range(1, 11)
SINGLE_PICTURE_THEMES = (5, 10)

# Theme look, used by the scenery, the level-up art and the credits.
THEME_NAMES = {
    1: "Meadow", 2: "Canyon", 3: "Glacier", 4: "Volcano", 5: "Deep Sea",
    6: "Jungle", 7: "Night City", 8: "Sky Rings", 9: "Crystal Cave", 10: "Space",
}

# sheet pattern -> (what it holds, who loads it and when)
SHEETS = {
    "Game.plist": ("nothing yet (kept so the load at game build succeeds)",
                   "gameplay, when the game is built; kept for the whole game"),
    "OnScreenOptions_%s.plist": ("heads-up display: retry, pause, power-up panel, score plate, life balls, "
                                 "message plate",
                                 "gameplay, when the game is built"),
    "PowerupsIcons_%s.plist": ("Tezz, magnet and revival icons, count badge, icon panel",
                               "gameplay (built), power-up shop (built)"),
    "Common_%s.plist": ("alert with Yes/No, Back, Share, Buy, price plate, coin display, coin prefix",
                        "gameplay (with every theme), game over, shop, equipment, settings, credits, "
                        "menu back key, pause quit confirmation"),
    "Levelupstrip_%s.plist": ("level-up ribbon", "gameplay, with every theme"),
    "Level1_%s.plist": ("course pickups (bag, suitcase, magnet, power-up icon), the boost board, theme "
                        "number badges", "gameplay, with every theme"),
    "MagicWall_%s.plist": ("magic wall picture", "gameplay, with every theme"),
    "Background%d_1_%s.plist": ("High: the theme's first and second background",
                                "gameplay: theme 1 at build, theme t+1 preloaded at slot 9 of theme t, "
                                "dropped at slot 3 of the theme after it"),
    "Background%d_2_%s.plist": ("High: third background, transition background, the theme's bushes "
                                "(theme 8: also RingForward.png)", "as Background%d_1"),
    "Background%d_%s.plist": ("Medium/Small (High too for themes 5 and 10): every background and bush "
                              "of the theme (theme 8: also RingForward.png)", "as Background%d_1"),
    "Hurdle%d_%d_%s.plist": ("hurdles of the theme: High 5 sheets of two types (theme 8: four sheets, "
                             "the fifth stays empty because the preload skips it), Medium/Small 2 sheets "
                             "of five types; theme 8 also Ring.png (High sheet 4, else sheet 2)",
                             "with the theme's backgrounds"),
    "LevelUpBackground_%d_%s.plist": ("level-up backdrops of the themes it serves",
                                      "with the themes it serves (High: pairs 1-2 ... 9-10; "
                                      "Medium/Small: 1-5 and 6-10)"),
    "Instruction_%s.plist": ("tutorial character, balloon, hand, arrow", "gameplay, first game only"),
    "InGameOptions_%s.plist": ("pause menu buttons", "gameplay, when the pause menu opens"),
    "Revival_Screen_%s.plist": ("revive button, its badge, watch-ad button", "gameplay, at game over"),
    "Score_%s.plist": ("game-over screen: panel, score plate, trophies, home/retry/power-ups buttons",
                       "gameplay, when the game-over screen opens (with Common)"),
    "GameMenu_%s.plist": ("main menu background and buttons", "main menu"),
    "MagnetInventory_%s.plist": ("magnet packs", "shop main page and magnet page"),
    "TezzInventory_%s.plist": ("Tezz packs and the middle Tezz picture", "shop main page and Tezz page"),
    "PowerupsInventory_%s.plist": ("shop main page buttons (Magnet, Tezz)", "shop main page"),
    "Upgrade_%s.plist": ("equipment scene: background, pedestal, select/locked marker, arrows, unlock",
                         "equipment scene"),
    "BallInventory_%s.plist": ("ball pictures of the equipment scene", "equipment scene, balls"),
    "BoardInventory_%s.plist": ("board pictures of the equipment scene", "equipment scene, boards"),
    "Hawk_%s.plist": ("board 8 animation frames", "gameplay with board 8, equipment scene at board 8"),
    "Settings_%s.plist": ("settings background and best-score plate", "settings, credits"),
}


def theme_first_picture(t):
    return f"Background{t}.png" if t in SINGLE_PICTURE_THEMES else f"Background{t}_1.png"


def theme_background_frames(t):
    """The background frame names theme t's sequence uses, transition last."""
    if t in SINGLE_PICTURE_THEMES:
        names = [f"Background{t}.png"]
    else:
        names = [f"Background{t}_{i}.png" for i in (1, 2, 3)]
    names.append("Background_ComingSoon.png" if t == 10 else f"Background{t}{t + 1}.png")
    return names


def theme_bush_frames(t):
    """Bush frames kept in theme t's sheets: its own and the transition into theme t + 1 (used at the
    first slot of theme t + 1, and during a boost at slot 0 of theme t)."""
    own = [f"Bush_{t}.png"] if t in (1, 3) else [f"Bush_{t}_Left.png", f"Bush_{t}_Right.png"]
    if t < 10:
        own += [f"Bush_{t}{t + 1}_Left.png", f"Bush_{t}{t + 1}_Right.png"]
    return own


def background_targets(t, frame):
    """(sheet pattern, buckets) pairs for a background, bush or ring frame of theme t."""
    if t in SINGLE_PICTURE_THEMES:
        return [(f"Background{t}_%s.plist", None)]
    first = frame in (f"Background{t}_1.png", f"Background{t}_2.png")
    high = f"Background{t}_1_%s.plist" if first else f"Background{t}_2_%s.plist"
    return [(high, HIGH), (f"Background{t}_%s.plist", LOW)]


def hurdle_targets(t, kind):
    """(sheet pattern, buckets) pairs for the hurdle of theme t and background type kind (1..10)."""
    high = [1, 1, 1, 2, 2, 2, 3, 3, 4, 4][kind - 1] if t == 8 else (kind + 1) // 2
    low = 1 if kind <= 5 else 2
    return [(f"Hurdle{t}_{high}_%s.plist", HIGH), (f"Hurdle{t}_{low}_%s.plist", LOW)]


def levelup_targets(t):
    return [(f"LevelUpBackground_{(t + 1) // 2}_%s.plist", HIGH),
            (f"LevelUpBackground_{1 if t <= 5 else 2}_%s.plist", LOW)]


def theme_sheets(t, bucket):
    """File names of every sheet loadThemeTextures(t) loads on that bucket, shared ones included."""
    out = []
    if bucket == "High":
        if t in SINGLE_PICTURE_THEMES:
            out.append(f"Background{t}_High.plist")
        else:
            out += [f"Background{t}_1_High.plist", f"Background{t}_2_High.plist"]
        out += [f"Hurdle{t}_{k}_High.plist" for k in range(1, 6 if t != 8 else 5)]
        out.append(f"LevelUpBackground_{(t + 1) // 2}_High.plist")
    else:
        out.append(f"Background{t}_{bucket}.plist")
        out += [f"Hurdle{t}_{k}_{bucket}.plist" for k in (1, 2)]
        out.append(f"LevelUpBackground_{1 if t <= 5 else 2}_{bucket}.plist")
    out += [p % bucket for p in ("Levelupstrip_%s.plist", "Level1_%s.plist", "Common_%s.plist",
                                 "MagicWall_%s.plist")]
    return out


def declare_all(reg):
    """Declares every sheet the game may load, so each one is written even if it ends up empty."""
    for t in THEMES:
        for bucket in ("High", "Medium", "Small"):
            for name in theme_sheets(t, bucket):
                reg.sheet(name.replace(bucket, "%s"), buckets=(bucket,))
    reg.sheet("Hurdle8_5_%s.plist", buckets=HIGH)
    for pattern in SHEETS:
        if "%d" not in pattern:
            reg.sheet(pattern)


# --- what each scene asks for -------------------------------------------------------------------
HUD_FRAMES = ["GameRetry.PNG", "GameRetry_Pressed.PNG", "GamePause.PNG", "GamePause_Pressed.PNG",
              "GamePowerupsHUD.PNG", "TezzIcon.PNG", "MagnetIcon.PNG", "IconCountHUD.PNG",
              "CoinsPrefix.PNG", "GameBall.PNG", "GameScore.PNG", "MessagePlate.PNG"]
ALERT_FRAMES = ["Alert.PNG", "Yes.PNG", "Yes_Pressed.PNG", "No.PNG", "No_Pressed.PNG"]
PICKUP_FRAMES = ["bag.png", "suitcase.png", "magnet.png", "powericon.png", "powerup.png"]
# The equipment scene's ball and board pictures (objects' frames, like the pickups).
EQUIPMENT_BALL_FRAMES = ([f"Ball_{n}.PNG" for n in range(1, 8)] + [f"Ball_8_{i}.PNG" for i in range(1, 5)]
                         + [f"Ball_9_{i}.PNG" for i in range(1, 7)])
EQUIPMENT_BOARD_FRAMES = ([f"Board_{n}.PNG" for n in range(1, 12) if n != 8]
                          + ["Board_7WingLeft.PNG", "Board_7WingRight.PNG"]
                          + [f"Board_8_{i}.png" for i in range(1, 31)])

# scene -> (sheet patterns loaded, frames asked for)
SCENES = {
    "gameplay HUD": (["Game.plist", "OnScreenOptions_%s.plist", "PowerupsIcons_%s.plist", "Common_%s.plist",
                      "Level1_%s.plist", "MagicWall_%s.plist"],
                     HUD_FRAMES + PICKUP_FRAMES + ["MagicWall_1.PNG"]),
    "tutorial": (["Instruction_%s.plist"],
                 ["InstructionHand.png", "InstructionHand_Pressed.png", "InstructionArrow.png",
                  "InstructionTezz.png", "InstructionBalloon.png"]),
    "pause": (["InGameOptions_%s.plist", "Common_%s.plist"],
              ["Pause_Home.PNG", "Pause_Home_Pressed.PNG", "Pause_Music.PNG", "Pause_Music_Pressed.PNG",
               "InGamePlay.PNG", "InGamePlay_Pressed.PNG", "Pause_Ball_Sound.PNG",
               "Pause_Ball_Sound_Pressed.PNG"] + ALERT_FRAMES),
    "revival": (["Revival_Screen_%s.plist"], ["Revival.PNG", "RevivalCountHUD.PNG", "AdHud.PNG",
                                              "AdHud_Pressed.PNG"]),
    "game over": (["Score_%s.plist", "Common_%s.plist"],
                  ["Background.PNG", "ScorePlate.PNG", "Home.PNG", "Home_Pressed.PNG", "Retry.PNG",
                   "Retry_Pressed.PNG", "Powerups.PNG", "Powerups_Pressed.PNG", "Share.PNG",
                   "Share_Pressed.PNG", "TrophyLeft.PNG", "TrophyRight.PNG", "CoinHUD.PNG"]),
    "main menu": (["GameMenu_%s.plist", "Common_%s.plist"],
                  ["Menu.PNG", "MenuTitle.PNG", "Settings.PNG", "Settings_Pressed.PNG", "Music.PNG",
                   "Music_Pressed.PNG", "Ball_Sound.PNG", "Ball_Sound_Pressed.PNG", "Play.PNG", "Play_Pressed.PNG",
                   "Invite.PNG", "Invite_Pressed.PNG", "Ball.PNG", "Ball_Pressed.PNG", "Board.PNG",
                   "Board_Pressed.PNG", "Powerups.PNG", "Powerups_Pressed.PNG"] + ALERT_FRAMES),
    "shop main page": (["Common_%s.plist", "PowerupsIcons_%s.plist", "MagnetInventory_%s.plist",
                        "TezzInventory_%s.plist", "PowerupsInventory_%s.plist"],
                       ["IconBackground.PNG", "TezzIcon.PNG", "RevivalIcon.PNG", "MagnetIcon.PNG",
                        "CoinHUD.PNG", "IconCountHUD.PNG", "Magnet.PNG", "Tezz.PNG", "Back.PNG",
                        "Back_Pressed.PNG"]),
    "shop magnet page": (["Common_%s.plist", "PowerupsIcons_%s.plist", "MagnetInventory_%s.plist"],
                         ["Magnet5.PNG", "Magnet10.PNG", "Magnet15.PNG", "Buy.PNG", "Buy_Pressed.PNG",
                          "PriceHUD.PNG", "Back.PNG", "Back_Pressed.PNG", "CoinHUD.PNG"]),
    "shop Tezz page": (["Common_%s.plist", "PowerupsIcons_%s.plist", "TezzInventory_%s.plist"],
                       ["Tezz5.PNG", "Tezz10.PNG", "Tezz15.PNG", "TezzMiddleIcon.PNG", "Buy.PNG",
                        "Buy_Pressed.PNG", "PriceHUD.PNG", "Back.PNG", "Back_Pressed.PNG"]),
    "equipment": (["Upgrade_%s.plist", "Common_%s.plist"],
                  ["BoardInventoryBackground.PNG", "Base.PNG", "CoinHUD.PNG", "CoinsPrefix.PNG",
                   "Select.PNG", "Locked.PNG", "Left.PNG", "Left_Pressed.PNG", "Right.PNG",
                   "Right_Pressed.PNG", "Unlock.PNG", "Unlock_Pressed.PNG", "Back.PNG", "Back_Pressed.PNG",
                   "Share.PNG", "Share_Pressed.PNG"]),
    "equipment balls": (["BallInventory_%s.plist"], EQUIPMENT_BALL_FRAMES),
    "equipment boards": (["BoardInventory_%s.plist", "Hawk_%s.plist"], EQUIPMENT_BOARD_FRAMES),
    "settings": (["Settings_%s.plist", "Common_%s.plist"],
                 ["Menu.PNG", "Back.PNG", "Back_Pressed.PNG", "SettingsHighscoreHUD.PNG"] + ALERT_FRAMES),
}

# Plain picture files (not sheet frames) the scenes load.
PICTURES = ["LoadingBackground_%s.png", "Loading_%s.png", "Go_%s.PNG", "InventoryBackground_%s.PNG",
            "SettingsButton_%s.PNG", "SettingsButton_Pressed_%s.PNG", "Credit1_%s.png", "Credit2_%s.png",
            "Quillmoth1_%s.png", "Quillmoth3_%s.png", "Zorvane_%s.png", "Zorvane_Wide_%s.png"]


def check(manifest, buckets=("High", "Medium", "Small"), owners=("scenery", "hud")):
    """Returns a list of problems: frames a scene asks for that none of its loaded sheets holds, and
    course frames missing from their theme's sheets. Only frames of the given owners are checked
    when the objects' frames are not generated (owners without "objects")."""
    sheets = manifest.get("sheets", {})
    pictures = set(manifest.get("pictures", []))
    objects = "objects" in owners
    skip = set() if objects else set(PICKUP_FRAMES + ["MagicWall_1.PNG"] + EQUIPMENT_BALL_FRAMES
                                     + EQUIPMENT_BOARD_FRAMES)
    problems = []
    for bucket in buckets:
        for scene, (loaded, frames) in SCENES.items():
            have = set()
            for pattern in loaded:
                have.update(sheets.get(pattern.replace("%s", bucket), []))
            for f in frames:
                if f not in have and f not in skip:
                    problems.append(f"{bucket}: {scene} lacks frame {f}")
        for t in THEMES:
            have = set()
            for name in theme_sheets(t, bucket):
                have.update(sheets.get(name, []))
            prev = set()
            for name in theme_sheets(10 if t == 1 else t - 1, bucket):
                prev.update(sheets.get(name, []))
            for f in theme_background_frames(t) + theme_bush_frames(t):
                if f not in have:
                    problems.append(f"{bucket}: theme {t} lacks frame {f}")
            # First slot of theme t: the transition bush into t sits in the previous theme's sheets.
            if t not in (1, 10):
                for side in ("Left", "Right"):
                    if f"Bush_{t - 1}{t}_{side}.png" not in prev:
                        problems.append(f"{bucket}: theme {t - 1} lacks Bush_{t - 1}{t}_{side}.png")
            if objects:
                for k in range(1, 11):
                    if f"Hurdle{t}_{k}.png" not in have:
                        problems.append(f"{bucket}: theme {t} lacks Hurdle{t}_{k}.png")
        if objects:
            eight = set()
            for name in theme_sheets(8, bucket):
                eight.update(sheets.get(name, []))
            for f in ("Ring.png", "RingForward.png"):
                if f not in eight:
                    problems.append(f"{bucket}: theme 8 lacks {f}")
        for p in PICTURES:
            if p.replace("%s", bucket) not in pictures:
                problems.append(f"{bucket}: picture {p.replace('%s', bucket)} missing")
    return problems
