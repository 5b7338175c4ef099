"""The page on the module: its complete examples run and draw their pictures."""
import re
import runpy

import matplotlib.image
import pytest

from conftest import SOURCE_DIR

PAGE = (SOURCE_DIR / "docs" / "python.md").read_text()
PLOTTED = {re.search(r'savefig\("(.*?)"', block).group(1): block
           for block in re.findall(r"```python\n(.*?)```", PAGE, re.S) if "savefig" in block}


def test_the_page_has_its_two_plotted_examples():
    assert sorted(PLOTTED) == ["sweep.png", "zdt1.png"]


@pytest.mark.parametrize("picture", sorted(PLOTTED))
def test_an_example_runs_and_saves_its_plot(picture, in_tmp):
    (in_tmp / "example.py").write_text(PLOTTED[picture])
    runpy.run_path(str(in_tmp / "example.py"), run_name="__main__")
    assert matplotlib.image.imread(in_tmp / picture).shape[:2] == (400, 700)
