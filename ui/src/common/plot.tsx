import { BarController, BarElement, CategoryScale, Chart, Legend, LinearScale, Tooltip } from 'chart.js';
import { useEffect, useRef } from 'preact/hooks';

Chart.register(BarController, BarElement, CategoryScale, LinearScale, Legend, Tooltip);

export interface Series {
    label: string;
    values: number[];
    /// What the values measure, where the series of one plot measure different things (výkony, Kč): each such
    /// measure is drawn against an axis of its own, so that small counts do not lie flat beside large sums.
    measure?: string;
}

/// The value axes of a plot, one for each measure of its series (the first on the left, the next on the right), and
/// the axis that each series is drawn against.
export function valueAxes(series: Series[]): { axes: Record<string, { position: 'left' | 'right'; title: string }>; axisOf: string[] } {
    const measures = [...new Set(series.map((each) => each.measure ?? ''))];
    const axisOf = series.map((each) => (measures.indexOf(each.measure ?? '') === 0 ? 'y' : `y${measures.indexOf(each.measure ?? '')}`));
    const axes = Object.fromEntries(measures.map((measure, index) =>
        [index === 0 ? 'y' : `y${index}`, { position: index % 2 ? 'right' as const : 'left' as const, title: measures.length > 1 ? measure : '' }]));
    return { axes, axisOf };
}

// Calm colours that stay apart in print and for the common kinds of colour blindness.
const colours = ['#1f5f8b', '#e07b00', '#2e7d32', '#8e44ad', '#b71c1c', '#00838f', '#6d4c41'];

/// The plot's name for a reader, with the axis of each measure where there are several.
function axesNamed(label: string, series: Series[]): string {
    const { axes } = valueAxes(series);
    const named = Object.values(axes).filter((axis) => axis.title);
    return named.length ? `${label} (${named.map((axis) => `${axis.title} na ose ${axis.position === 'left' ? 'vlevo' : 'vpravo'}`).join(', ')})` : label;
}

function valueScales(series: Series[], horizontal = false) {
    const { axes } = valueAxes(series);
    return Object.fromEntries(Object.entries(axes).map(([id, axis]) => [horizontal ? id.replace('y', 'x') : id, {
        beginAtZero: true, ticks: { precision: 0 },
        position: (horizontal ? (axis.position === 'left' ? 'bottom' : 'top') : axis.position) as 'left' | 'right' | 'top' | 'bottom',
        title: { display: Boolean(axis.title), text: axis.title },
        // The grid of the first axis alone: two grids would cross each other.
        grid: { drawOnChartArea: id === 'y' },
    }]));
}

/// Bars of one or more series over the same labels (months, workplaces, codes), beside the table that holds the
/// same numbers for reading.
export function BarPlot(props: { label: string; labels: string[]; series: Series[]; height?: number; horizontal?: boolean }) {
    const canvas = useRef<HTMLCanvasElement>(null);
    const chart = useRef<Chart | null>(null);
    const dataOf = (shown = props) => {
        const { axisOf } = valueAxes(shown.series);
        return shown.series.map((series, index) => ({
            label: series.label, data: series.values, backgroundColor: colours[index % colours.length],
            ...(shown.horizontal ? { xAxisID: axisOf[index]!.replace('y', 'x') } : { yAxisID: axisOf[index] }),
        }));
    };
    const latest = useRef(props);
    latest.current = props;
    // Drawn once with its values at the start, and again only when they change.
    const drawn = useRef({ labels: props.labels, series: props.series });
    useEffect(() => {
        const context = canvas.current?.getContext('2d');
        // A document without drawing (the component tests) shows the table alone.
        if (!context) return;
        // Made after the frame that first shows the numbers beside it has been drawn, which its making would hold
        // back, with the values that it has by then. This runs before that frame when the screen is drawn again at
        // once, and a frame's callbacks run before its drawing: so a task, set from the frame's callback.
        const make = () => {
            const shown = latest.current;
            drawn.current = { labels: shown.labels, series: shown.series };
            chart.current = new Chart(context, {
                type: 'bar',
                data: { labels: shown.labels, datasets: dataOf(shown) },
                options: {
                    animation: false,
                    responsive: true,
                    maintainAspectRatio: false,
                    indexAxis: shown.horizontal ? 'y' : 'x',
                    plugins: { legend: { display: shown.series.length > 1, position: 'bottom' } },
                    scales: valueScales(shown.series, shown.horizontal),
                    locale: 'cs-CZ',
                },
            });
        };
        let made = 0;
        const frame = requestAnimationFrame(() => (made = window.setTimeout(make, 0)));
        return () => {
            cancelAnimationFrame(frame);
            clearTimeout(made);
            chart.current?.destroy();
        };
    }, []);
    useEffect(() => {
        const shown = chart.current;
        if (!shown || (drawn.current.labels === props.labels && drawn.current.series === props.series)) return;
        drawn.current = { labels: props.labels, series: props.series };
        shown.data.labels = props.labels;
        shown.data.datasets = dataOf();
        shown.options.scales = valueScales(props.series, props.horizontal);
        shown.update();
    }, [props.labels, props.series]);
    return (
        <figure class="plot" style={{ height: `${props.height ?? 220}px` }}>
            <canvas ref={canvas} role="img" aria-label={axesNamed(props.label, props.series)} />
        </figure>
    );
}
