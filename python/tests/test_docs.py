"""The page on the module: its complete example runs and draws its picture."""
import re
import runpy

import matplotlib.image

from conftest import SOURCE_DIR


def test_the_seed_sweep_example_runs_and_saves_its_plot(in_tmp):
    page = (SOURCE_DIR / "docs" / "python.md").read_text()
    example = [block for block in re.findall(r"```python\n(.*?)```", page, re.S) if "savefig" in block]
    assert len(example) == 1
    (in_tmp / "sweep.py").write_text(example[0])
    runpy.run_path(str(in_tmp / "sweep.py"), run_name="__main__")
    picture = matplotlib.image.imread(in_tmp / "sweep.png")
    assert picture.shape[:2] == (400, 700)
